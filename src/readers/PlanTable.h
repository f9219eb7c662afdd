#pragma once

#include <QMap>
#include <QMutex>
#include <QString>

#include <optional>

// The user's plan per tool ("Pro", "Max", ...), as the readers last learned it. One per process,
// written by readers on any thread; the store copies it after each refresh.
class PlanTable {
public:
    static PlanTable& shared();

    // Sets the tool's label, or removes it when the label is absent.
    void set(const QString& toolId, const std::optional<QString>& label);
    void remove(const QString& toolId) { set(toolId, std::nullopt); }
    QMap<QString, QString> copy() const;
    void clear();

private:
    mutable QMutex lock_;
    QMap<QString, QString> plans_;
};
