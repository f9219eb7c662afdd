#include "StoreTestKit.h"

#include "model/SiteLabels.h"
#include "model/ToolInfo.h"
#include "model/UsageProvider.h"

namespace {

const QString kOffline = QStringLiteral("You're offline");

}  // namespace

QCoro::Task<LimitsResult> KitWebsite::fetch() {
    co_return LimitsResult::failure(ReadError::other(kOffline));
}

QCoro::Task<> KitWebsite::logOut() {
    co_return;
}

KitReaders::KitReaders() {
    websites_.insert(ToolIds::claude,
                     std::make_shared<KitWebsite>(ToolIds::claude, SiteLabels::claude));
    websites_.insert(ToolIds::codex,
                     std::make_shared<KitWebsite>(ToolIds::codex, SiteLabels::chatgpt));
    websites_.insert(ToolIds::grok, std::make_shared<KitWebsite>(ToolIds::grok, SiteLabels::grok));
    websites_.insert(ToolIds::cursor,
                     std::make_shared<KitWebsite>(ToolIds::cursor, SiteLabels::cursor));
}

QCoro::Task<LimitsResult> KitReaders::fetchClaudeOfficial(bool) {
    co_return LimitsResult::failure(ReadError{ReadError::Kind::noLogin, kOffline});
}

WebsiteReader* KitReaders::website(const QString& toolId) {
    if (toolId == ToolIds::claude) {
        return nullptr;
    }
    return websites_.value(toolId).get();
}

QCoro::Task<QList<LimitBar>> KitReaders::fetchCodexLocal() {
    co_return QList<LimitBar>{};
}

QCoro::Task<LimitsResult> KitReaders::fetchAntigravity() {
    co_return LimitsResult::failure(ReadError::other(kOffline));
}

QCoro::Task<> KitDiagnostics::uploadIfDue(QSet<QString>) {
    co_return;
}

QCoro::Task<> KitRemoteRules::check(bool) {
    co_return;
}

QString KitRemoteRules::message(const QString& toolId) const {
    return toolId + QStringLiteral(" is being fixed — numbers paused");
}

QCoro::Task<std::optional<QString>> KitSync::upload(QList<SyncedUsage>) {
    co_return std::nullopt;
}

StoreTestKit::StoreTestKit() = default;

StoreTestKit::~StoreTestKit() {
    store_.reset();
}

UsageStore& StoreTestKit::open(bool antigravityInstalled) {
    store_.reset();
    UsageStore::Providers providers = UsageStore::defaultProviders(
        std::make_shared<NoLogsProvider>(ToolIds::claude, QStringLiteral("Claude Code")),
        std::make_shared<NoLogsProvider>(ToolIds::codex, QStringLiteral("Codex")),
        std::make_shared<NoLogsProvider>(ToolIds::gemini, QStringLiteral("Antigravity")),
        antigravityInstalled);
    StoreServices services{readers, signIn, alerts, diagnostics, remoteRules, sync, power};
    store_ = std::make_unique<UsageStore>(*world.env, services, std::move(providers));
    return *store_;
}

UsageStore& StoreTestKit::restart(bool antigravityInstalled) {
    store_.reset();
    world.reopenDefaults();
    return open(antigravityInstalled);
}

void StoreTestKit::setReports(UsageStore& store, const QList<ProviderReport>& reports) {
    store.reports_ = reports;
    store.notify();
}

void StoreTestKit::setLimits(UsageStore& store, const QString& toolId, const QList<LimitBar>& bars,
                             const std::optional<QString>& error) {
    for (ProviderReport& r : store.reports_) {
        if (r.id == toolId) {
            r.limits = bars;
            r.limitsError = error;
        }
    }
    store.notify();
}

void StoreTestKit::addHadNumbers(UsageStore& store, const QString& toolId) {
    store.hadNumbers_.insert(toolId);
}

void StoreTestKit::setNeedsLogin(UsageStore& store, const QString& toolId) {
    if (toolId == ToolIds::claude) {
        store.claudeNeedsLogin_ = true;
    } else {
        store.webNeedsLogin_.insert(toolId);
    }
    store.notify();
}

void StoreTestKit::setSyncStatus(UsageStore& store, const std::optional<QString>& status) {
    store.syncStatus_ = status;
    store.notify();
}

ProviderReport StoreTestKit::report(const QString& toolId, const QList<LimitBar>& bars) {
    ProviderReport r;
    r.id = toolId;
    const auto info = ToolInfo::find(toolId);
    r.name = info ? info->name : toolId;
    r.limits = bars;
    return r;
}

LimitBar StoreTestKit::bar(const QString& id, double percent,
                           const std::optional<QDateTime>& resetsAt, const QString& label) {
    return LimitBar{id, label, percent, resetsAt, std::nullopt};
}
