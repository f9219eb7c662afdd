#pragma once

#include <QMap>
#include <QString>

#include <optional>

// "Max", "Pro", ... by the first word of the plan-name table found anywhere in the lower-cased
// raw text; otherwise the raw text with each white-space separated word capitalised.
QString planDisplayName(const QString& raw);

// The user's plan per tool ("Pro", "Max", ...), as the reads last learned it. A read hands back
// what it learned (see `record`); the owner keeps the table across reads, since most reads
// learn nothing of the plan.
class PlanTable {
public:
    PlanTable() = default;
    // A table holding these display labels as they stand.
    explicit PlanTable(QMap<QString, QString> labels) : labels_(std::move(labels)) {}

    // What a read learned of the tool's plan, as the service named it: nothing changes when it
    // learned nothing, an empty name removes the tool's entry, any other sets it to its display
    // name.
    void record(const QString& toolId, const std::optional<QString>& raw);
    void remove(const QString& toolId) { labels_.remove(toolId); }

    bool contains(const QString& toolId) const { return labels_.contains(toolId); }
    QString value(const QString& toolId) const { return labels_.value(toolId); }
    const QMap<QString, QString>& labels() const { return labels_; }

private:
    QMap<QString, QString> labels_;
};

// What two reads of the same tool learned of its plan, the later one read second: the later
// news wins, and no news leaves the earlier.
inline std::optional<QString> laterPlan(const std::optional<QString>& earlier,
                                        const std::optional<QString>& later) {
    return later ? later : earlier;
}
