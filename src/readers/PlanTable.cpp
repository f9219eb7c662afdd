/*
 * Holds one process-wide map from tool id to plan label; each access takes the mutex, and copy()
 * hands out a snapshot that later writes don't change.
 */
#include "readers/PlanTable.h"

PlanTable& PlanTable::shared() {
    static PlanTable table;
    return table;
}

void PlanTable::set(const QString& toolId, const std::optional<QString>& label) {
    QMutexLocker locker(&lock_);
    if (label) {
        plans_.insert(toolId, *label);
    } else {
        plans_.remove(toolId);
    }
}

QMap<QString, QString> PlanTable::copy() const {
    QMutexLocker locker(&lock_);
    return plans_;
}

void PlanTable::clear() {
    QMutexLocker locker(&lock_);
    plans_.clear();
}
