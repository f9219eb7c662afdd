#include "store/UsageStore.h"

QList<ProviderReport> UsageStore::visibleReports() const {
    return reports_;
}
bool UsageStore::comesBefore(const QString&, const QString&) const {
    return false;
}
QList<ProviderReport> UsageStore::focusCandidates() const {
    return {};
}
std::optional<ProviderReport> UsageStore::focusedReport() const {
    return std::nullopt;
}
void UsageStore::cycleFocus(int) {}
ToolMetric UsageStore::metric(const QString&) const {
    return ToolMetric::session;
}
std::optional<double> UsageStore::percent(const QList<LimitBar>&, ToolMetric) {
    return std::nullopt;
}
QList<UsageStore::MenuItem> UsageStore::menuItems(const ProviderReport&) const {
    return {};
}
QList<UsageStore::MenuItem> UsageStore::menuBarItems() const {
    return {};
}
QString UsageStore::baseToolID(const QString& key) {
    return key;
}
QList<ProviderReport> UsageStore::panelReports() const {
    return {};
}
QString UsageStore::accessibilityLabel() const {
    return QStringLiteral("Meterwick, no data yet");
}
QString UsageStore::resetText(const QDateTime&) const {
    return {};
}
