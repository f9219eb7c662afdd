#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "model/ProviderReport.h"

class Clock;
class Defaults;

// One sample of a tool's first bar.
struct UsageSample {
    QDateTime t;  // stored as seconds since 2001
    double pct = 0;
    double window = 0;  // the bar's reset time, seconds since 1970

    friend bool operator==(const UsageSample&, const UsageSample&) = default;
};

// Recent per-tool samples behind the pace prediction and the sparkline; kept in the standard
// suite under "usageHistory". Main thread only.
class UsageHistory {
public:
    // Loads the stored history; a missing or unreadable value starts empty (and is replaced by
    // the next `record`).
    UsageHistory(Defaults& defaults, Clock& clock);

    // Adds one sample per report whose first bar has a reset time, unless it repeats the tool's
    // last percent within 120 s; drops that tool's samples older than six hours; then writes
    // the whole history back, also when nothing was added.
    void record(const QList<ProviderReport>& reports);
    // The tool's samples whose window lies within 120 s of `resetsAt`, oldest first; empty when
    // `resetsAt` is absent.
    QList<UsageSample> samples(const QString& toolId,
                               const std::optional<QDateTime>& resetsAt) const;

    inline static const QString kKey = QStringLiteral("usageHistory");

private:
    void load();
    void write() const;

    Defaults& defaults_;
    Clock& clock_;
    QMap<QString, QList<UsageSample>> data_;
};
