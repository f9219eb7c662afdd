#include "store/UsageStore.h"

#include "model/DateCoding.h"
#include "model/ToolInfo.h"
#include "store/UsageHistory.h"

// Placeholder bodies: construction and settings are filled in with the store's persistence.

UsageStore::UsageStore(Environment& env, StoreServices services, Providers providers,
                       QObject* parent)
    : QObject(parent),
      env_(env),
      services_(services),
      history_(std::make_unique<UsageHistory>(env.defaults, env.clock)),
      updated_(env.clock.now()),
      providers_(std::move(providers)),
      lastPushTime_(DateCoding::distantPast()),
      lastWidgetReload_(DateCoding::distantPast()) {
    toolOrder_ = ToolIds::all();
    for (const auto& provider : providers_) {
        ProviderReport report;
        report.id = provider->id();
        report.name = provider->name();
        reports_.append(report);
    }
}

UsageStore::~UsageStore() = default;

UsageStore::Providers UsageStore::defaultProviders(std::shared_ptr<UsageProvider> claude,
                                                   std::shared_ptr<UsageProvider> codex,
                                                   std::shared_ptr<UsageProvider> gemini,
                                                   bool antigravityInstalled) {
    Providers list{std::move(claude), std::move(codex)};
    if (antigravityInstalled) {
        list.append(std::move(gemini));
    }
    list.append(std::make_shared<GrokProvider>());
    list.append(std::make_shared<CursorProvider>());
    return list;
}

std::optional<ProviderReport> UsageStore::report(const QString& toolId) const {
    for (const ProviderReport& r : reports_) {
        if (r.id == toolId) {
            return r;
        }
    }
    return std::nullopt;
}

void UsageStore::addPanelOpen() {
    ++panelOpens_;
    notify();
}

void UsageStore::emptyLimits(const QString& toolId) {
    for (ProviderReport& r : reports_) {
        if (r.id == toolId) {
            r.limits.clear();
            notify();
            return;
        }
    }
}

void UsageStore::setClaudeSource(ClaudeSource source) {
    claudeSource_ = source;
    notify();
}
void UsageStore::setHiddenTools(const QSet<QString>& tools) {
    hiddenTools_ = tools;
    notify();
}
void UsageStore::setMenuBarStyle(MenuBarStyle style) {
    menuBarStyle_ = style;
    notify();
}
void UsageStore::setToolMetrics(const QMap<QString, QString>& metrics) {
    toolMetrics_ = metrics;
    notify();
}
void UsageStore::setMenuShowsWeek(bool shows) {
    menuShowsWeek_ = shows;
    notify();
}
void UsageStore::setFocusedTool(const std::optional<QString>& toolId) {
    focusedTool_ = toolId;
    notify();
}
void UsageStore::setToolOrder(const QStringList& order) {
    toolOrder_ = order;
    notify();
}
void UsageStore::setLastSuccess(const QMap<QString, QDateTime>& times) {
    lastSuccess_ = times;
    notify();
}
void UsageStore::setPausedTools(const QSet<QString>& tools) {
    pausedTools_ = tools;
    notify();
}
void UsageStore::setPaused(const QString& toolId, bool paused) {
    QSet<QString> tools = pausedTools_;
    if (paused) {
        tools.insert(toolId);
    } else {
        tools.remove(toolId);
    }
    setPausedTools(tools);
}
void UsageStore::setRefreshSpeed(RefreshSpeed speed) {
    refreshSpeed_ = speed;
    notify();
}
void UsageStore::setToolSources(const QMap<QString, QString>& sources) {
    toolSources_ = sources;
    notify();
}
