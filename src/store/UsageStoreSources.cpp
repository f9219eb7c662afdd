#include "store/UsageStore.h"

ToolSource UsageStore::source(const QString&) const {
    return ToolSource::automatic;
}
void UsageStore::setSource(ToolSource, const QString&) {}
std::optional<QString> UsageStore::via(const QString&) const {
    return std::nullopt;
}
bool UsageStore::needsLogin(const QString&) const {
    return false;
}
bool UsageStore::confirmLoggedOut(const QString&, bool) {
    return false;
}
void UsageStore::showLogin(const QString&) {}
void UsageStore::onWebLoginFinished(const QString&) {}
void UsageStore::showToolAndRefresh(const QString&) {}
QCoro::Task<> UsageStore::logOut(QString) {
    co_return;
}
QCoro::Task<ToolReadResult> UsageStore::readClaudeWebsite() {
    co_return ToolReadResult::empty();
}
