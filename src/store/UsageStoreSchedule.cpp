#include "store/UsageStore.h"

void UsageStore::scheduleTimer() {}
void UsageStore::refreshIfStale() {}
std::optional<double> UsageStore::timerInterval() const {
    return std::nullopt;
}
void UsageStore::resetWatchTick() {}
void UsageStore::installObservers() {}
