#pragma once

#include <QMap>
#include <QSet>
#include <QString>

// A number per tool that moves whenever a read of the tool loses its right to land: pause,
// resume, log-out (its start and its end) and a change of source. A refresh takes a snapshot
// before its reads start; a tool whose number moved since then is left out of the merge.
class ReadGenerations {
public:
    using Snapshot = QMap<QString, quint64>;

    void advance(const QString& toolId) { ++numbers_[toolId]; }
    Snapshot snapshot() const { return numbers_; }

    // The tools whose number moved since `taken` was made.
    QSet<QString> movedSince(const Snapshot& taken) const {
        QSet<QString> moved;
        for (auto it = numbers_.cbegin(); it != numbers_.cend(); ++it) {
            if (taken.value(it.key(), 0) != it.value()) {
                moved.insert(it.key());
            }
        }
        return moved;
    }

private:
    Snapshot numbers_;
};
