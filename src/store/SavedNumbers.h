#pragma once

#include "model/LimitBar.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class Clock;
class Defaults;

// The numbers that outlive a refresh: the last bars of each tool ("savedLimits"), when each
// tool last brought numbers ("lastSuccess"), and which tools were just refilled. Main thread
// only; `changed()` follows every change of the success times or the refill marks.
class SavedNumbers : public QObject {
    Q_OBJECT

public:
    // Reads the success times; the saved bars are read on demand.
    SavedNumbers(Defaults& defaults, Clock& clock);

    // The saved bars by tool; empty when nothing was saved or the table cannot be read.
    QMap<QString, QList<LimitBar>> load() const;
    // Replaces the saved list of every tool with a non-empty list that can be written; the
    // other tools keep theirs.
    void save(const QMap<QString, QList<LimitBar>>& bars);
    void forget(const QString& toolId);

    // Bars whose reset time has come show as reset: 0 %, no reset time.
    static QList<LimitBar> markResetBars(const QList<LimitBar>& bars, const QDateTime& now);
    // Marks the tool as refilled for two minutes when its first bar fell by a refill.
    void markRefilled(const QString& toolId, const QList<LimitBar>& previous,
                      const QList<LimitBar>& fresh);
    const QSet<QString>& justRefilled() const { return justRefilled_; }

    const QMap<QString, QDateTime>& lastSuccess() const { return lastSuccess_; }
    // Writes "lastSuccess".
    void setLastSuccess(const QMap<QString, QDateTime>& times);
    // The latest success time among `toolIds`.
    std::optional<QDateTime> latestSuccess(const QList<QString>& toolIds) const;
    // Whether the tool's last success is more than half an hour old (never: not stale).
    bool isStale(const QString& toolId) const;
    // The entries of `successes` less than a week old.
    QMap<QString, QDateTime> recentSuccesses(const QMap<QString, QDateTime>& successes) const;

signals:
    void changed();

private:
    Defaults& defaults_;
    Clock& clock_;
    QMap<QString, QDateTime> lastSuccess_;
    QSet<QString> justRefilled_;
};
