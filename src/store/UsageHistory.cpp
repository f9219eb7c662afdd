#include "store/UsageHistory.h"

UsageHistory::UsageHistory(Defaults& defaults, Clock& clock) : defaults_(defaults), clock_(clock) {}

void UsageHistory::record(const QList<ProviderReport>&) {}

QList<UsageSample> UsageHistory::samples(const QString&, const std::optional<QDateTime>&) const {
    return {};
}
