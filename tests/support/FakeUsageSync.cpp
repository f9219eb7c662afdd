/*
 * Keeps each uploaded batch and hands out the scripted answers in order, first one first.
 */
#include "FakeUsageSync.h"

QCoro::Task<std::optional<QString>> FakeUsageSync::upload(QList<SyncedUsage> records) {
    uploads.append(records);
    std::optional<QString> answer;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    co_return answer;
}
