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
    QDateTime t;    // stored as seconds since 2001
    double pct = 0;
    double window = 0;  // the bar's reset time, seconds since 1970

    friend bool operator==(const UsageSample&, const UsageSample&) = default;
};

// Recent per-tool samples behind the pace prediction and the sparkline; kept in the standard
// suite under "usageHistory".
class UsageHistory {
public:
    UsageHistory(Defaults& defaults, Clock& clock);

    void record(const QList<ProviderReport>& reports);
    QList<UsageSample> samples(const QString& toolId,
                               const std::optional<QDateTime>& resetsAt) const;

private:
    [[maybe_unused]] Defaults& defaults_;
    [[maybe_unused]] Clock& clock_;
    QMap<QString, QList<UsageSample>> data_;
};
