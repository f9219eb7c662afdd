#pragma once

#include "services/UsageSync.h"

#include <QList>

#include <deque>
#include <optional>

// Records every write and reload; the cloud copy is off unless `cloud` is set, and then each
// upload takes the next scripted answer (success when none is left).
class FakeUsageSync final : public UsageSync {
public:
    void writeUsage(const QList<SyncedUsage>& records) override { writes.append(records); }
    void reloadWidgets() override { ++reloads; }
    bool cloudConfigured() const override { return cloud; }
    QCoro::Task<std::optional<QString>> upload(QList<SyncedUsage> records) override;

    bool cloud = false;
    std::deque<std::optional<QString>> answers;
    QList<QList<SyncedUsage>> writes;
    QList<QList<SyncedUsage>> uploads;
    int reloads = 0;
};
