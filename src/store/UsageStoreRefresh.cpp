#include "store/UsageStore.h"

void UsageStore::refresh() {}
QCoro::Task<> UsageStore::refreshAll(Providers) {
    co_return;
}
QCoro::Task<ToolReadResult> UsageStore::fetchTool(QString, QSet<QString>, ToolSource, ClaudeSource,
                                                  bool) {
    co_return ToolReadResult::empty();
}
QCoro::Task<ToolReadResult> UsageStore::refreshClaude(ClaudeSource) {
    co_return ToolReadResult::empty();
}
QCoro::Task<ToolReadResult> UsageStore::readWebsiteTool(QString, ToolSource,
                                                        std::optional<QString>) {
    co_return ToolReadResult::empty();
}
