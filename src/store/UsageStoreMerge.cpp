#include "store/UsageStore.h"

void UsageStore::applyLoginState(const ToolReadResult&, const ToolReadResult&,
                                 const ToolReadResult&, const ToolReadResult&) {}
void UsageStore::buildReports(const ToolReadResult&, const ToolReadResult&, const ToolReadResult&,
                              const ToolReadResult&, const ToolReadResult&,
                              const QMap<QString, QList<LimitBar>>&, const QSet<QString>&) {}
void UsageStore::countTokens(Providers) {}
void UsageStore::applyReports(const QList<ProviderReport>&) {}
