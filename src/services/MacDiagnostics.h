#pragma once

#include "services/Diagnostics.h"

#include <QMap>

class Clock;
class Defaults;

// The day's anonymous read counters, kept in the standard suite: "diagDay" (the UTC day they
// belong to, "yyyy-MM-dd"), "diagCounts" (tool id + "Ok" / "Fail" to a count) and "diagErrors"
// (tool id to the word of its last failure that day). Counting goes on whether or not sharing
// is on. No upload backend exists yet, so nothing is ever sent.
class MacDiagnostics final : public Diagnostics {
public:
    MacDiagnostics(Defaults& defaults, Clock& clock);

    void record(const QString& toolId, std::optional<FailureKind> failure) override;
    QCoro::Task<> uploadIfDue(QSet<QString> connected) override;

    // Today's counters, starting a new day (both dictionaries emptied) when the day changed.
    QMap<QString, qint64> todayCounts();

private:
    QString dayKey() const;

    Defaults& defaults_;
    Clock& clock_;
};
