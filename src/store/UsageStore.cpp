#include "store/UsageStore.h"

#include "model/ToolInfo.h"
#include "platform/Defaults.h"
#include "store/RefreshSchedule.h"
#include "store/SavedNumbers.h"
#include "store/UsageHistory.h"

#include <algorithm>

namespace {

const QString kClaudeSource = QStringLiteral("claudeSource");
const QString kHiddenTools = QStringLiteral("hiddenTools");
const QString kMenuBarStyle = QStringLiteral("menuBarStyle");
const QString kToolMetrics = QStringLiteral("toolMetrics");
const QString kMenuShowsWeek = QStringLiteral("menuShowsWeek");
const QString kFocusedTool = QStringLiteral("menuFocusedTool");
const QString kToolOrder = QStringLiteral("toolOrder");
const QString kPausedTools = QStringLiteral("pausedTools");
const QString kRefreshSpeed = QStringLiteral("refreshSpeed");
const QString kToolSources = QStringLiteral("toolSources");

// One-time migration markers: each is written before the value it migrates, so a crash between
// the two writes re-runs nothing and at worst leaves the old value in place.
const QString kWebsiteDefaultV1 = QStringLiteral("websiteDefaultV1");
const QString kCursorIntroduced = QStringLiteral("cursorIntroduced");
const QString kMenuBarStyleV4 = QStringLiteral("menuBarStyleV4");

// Sets are written sorted, so the same set always gives the same file.
QStringList sortedList(const QSet<QString>& set) {
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

QSet<QString> toSet(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end());
}

bool marker(const Defaults& defaults, const QString& key) {
    return defaults.boolean(key).value_or(false);
}

// The Claude numbers used to come from Claude Code by default; every user moves to the website
// once. Stored per-tool sources are dropped with it, before they are read.
ClaudeSource loadClaudeSource(Defaults& defaults) {
    if (!marker(defaults, kWebsiteDefaultV1)) {
        defaults.setBoolean(kWebsiteDefaultV1, true);
        defaults.setString(kClaudeSource, SettingsEnums::rawValue(ClaudeSource::website));
        defaults.remove(kToolSources);
    }
    return SettingsEnums::claudeSourceFromRaw(defaults.string(kClaudeSource).value_or(QString()))
        .value_or(ClaudeSource::website);
}

// Cursor is hidden once for everybody when it arrives; un-hiding it afterwards lasts.
QSet<QString> loadHiddenTools(Defaults& defaults) {
    QSet<QString> hidden = toSet(
        defaults.stringList(kHiddenTools).value_or(QStringList{ToolIds::grok, ToolIds::cursor}));
    if (!marker(defaults, kCursorIntroduced)) {
        hidden.insert(ToolIds::cursor);
        defaults.setBoolean(kCursorIntroduced, true);
        defaults.setStringList(kHiddenTools, sortedList(hidden));
    }
    return hidden;
}

// Everybody starts once from the one-tool style.
MenuBarStyle loadMenuBarStyle(Defaults& defaults) {
    if (!marker(defaults, kMenuBarStyleV4)) {
        defaults.setBoolean(kMenuBarStyleV4, true);
        defaults.setString(kMenuBarStyle, SettingsEnums::rawValue(MenuBarStyle::oneTool));
    }
    return SettingsEnums::menuBarStyleFromRaw(defaults.string(kMenuBarStyle).value_or(QString()))
        .value_or(MenuBarStyle::oneTool);
}

RefreshSpeed loadRefreshSpeed(const Defaults& defaults) {
    switch (defaults.integer(kRefreshSpeed).value_or(0)) {
        case 300:
            return RefreshSpeed::balanced;
        case 900:
            return RefreshSpeed::saver;
        default:
            return RefreshSpeed::fast;
    }
}

}  // namespace

UsageStore::UsageStore(Environment& env, StoreServices services, Providers providers,
                       QObject* parent)
    : QObject(parent),
      env_(env),
      services_(services),
      history_(std::make_unique<UsageHistory>(env.defaults, env.clock)),
      saved_(std::make_unique<SavedNumbers>(env.defaults, env.clock)) {
    connect(saved_.get(), &SavedNumbers::changed, this, &UsageStore::notify);
    Defaults& defaults = env_.defaults;

    updated_ = env_.clock.now();
    providers_ = std::move(providers);

    // The migrations run first: "websiteDefaultV1" may drop "toolSources", read further down.
    claudeSource_ = loadClaudeSource(defaults);
    hiddenTools_ = loadHiddenTools(defaults);
    menuBarStyle_ = loadMenuBarStyle(defaults);

    toolMetrics_ = defaults.stringMap(kToolMetrics).value_or(QMap<QString, QString>());
    menuShowsWeek_ = defaults.boolean(kMenuShowsWeek).value_or(false);
    focusedTool_ = defaults.string(kFocusedTool);
    toolOrder_ = defaults.stringList(kToolOrder).value_or(ToolIds::all());
    pausedTools_ = toSet(defaults.stringList(kPausedTools).value_or(QStringList()));
    refreshSpeed_ = loadRefreshSpeed(defaults);

    toolSources_ = defaults.stringMap(kToolSources).value_or(QMap<QString, QString>());

    startPush();

    // The first reports show the last known numbers at once. A paused tool shows none: pausing
    // emptied its report, and the refresh leaves paused tools alone, so its saved numbers would
    // otherwise come back after a restart and stay there for good.
    const QMap<QString, QList<LimitBar>> saved = loadSavedLimits();
    QList<ProviderReport> initial;
    for (const auto& provider : providers_) {
        ProviderReport report;
        report.id = provider->id();
        report.name = provider->name();
        report.available = true;
        report.tokensLoaded = false;
        if (!pausedTools_.contains(report.id)) {
            report.limits = saved.value(report.id);
        }
        initial.append(report);
    }
    reports_ = initial;

    refresh();
    startSchedule();
}

UsageStore::~UsageStore() {
    count_.waitForFinished();
}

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

bool UsageStore::reads(const QString& toolId) const {
    return std::any_of(providers_.cbegin(), providers_.cend(),
                       [&toolId](const auto& provider) { return provider->id() == toolId; });
}

bool UsageStore::showsLeft() const {
    return env_.groupDefaults.boolean(QStringLiteral("dashShowLeft")).value_or(false);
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

// Every assignment writes its key, even when the value did not change: the stored copy is the
// only one that outlives the process, and repeating a write is harmless.

void UsageStore::setClaudeSource(ClaudeSource source) {
    if (source != claudeSource_) {
        generations_.advance(ToolIds::claude);
    }
    claudeSource_ = source;
    env_.defaults.setString(kClaudeSource, SettingsEnums::rawValue(source));
    notify();
    // The old source's numbers are not the new one's: show none until the refresh brings them.
    emptyLimits(ToolIds::claude);
    refresh();
}

void UsageStore::setHiddenTools(const QSet<QString>& tools) {
    hiddenTools_ = tools;
    env_.defaults.setStringList(kHiddenTools, sortedList(tools));
    notify();
}

void UsageStore::setMenuBarStyle(MenuBarStyle style) {
    menuBarStyle_ = style;
    env_.defaults.setString(kMenuBarStyle, SettingsEnums::rawValue(style));
    notify();
}

void UsageStore::setToolMetrics(const QMap<QString, QString>& metrics) {
    toolMetrics_ = metrics;
    env_.defaults.setStringMap(kToolMetrics, metrics);
    notify();
}

void UsageStore::setMenuShowsWeek(bool shows) {
    menuShowsWeek_ = shows;
    env_.defaults.setBoolean(kMenuShowsWeek, shows);
    notify();
}

void UsageStore::setFocusedTool(const std::optional<QString>& toolId) {
    focusedTool_ = toolId;
    if (toolId) {
        env_.defaults.setString(kFocusedTool, *toolId);
    } else {
        env_.defaults.remove(kFocusedTool);
    }
    notify();
}

void UsageStore::setToolOrder(const QStringList& order) {
    toolOrder_ = order;
    env_.defaults.setStringList(kToolOrder, order);
    notify();
    // The widget file lists the tools in this order.
    reloadWidgetsIfNeeded();
}

void UsageStore::setPausedTools(const QSet<QString>& tools) {
    // Paused or resumed: a read that started before is of no use either way.
    for (const QString& toolId : (tools - pausedTools_) + (pausedTools_ - tools)) {
        generations_.advance(toolId);
    }
    pausedTools_ = tools;
    env_.defaults.setStringList(kPausedTools, sortedList(tools));
    notify();
    refresh();
}

void UsageStore::setPaused(const QString& toolId, bool paused) {
    QSet<QString> tools = pausedTools_;
    if (paused) {
        tools.insert(toolId);
        setPausedTools(tools);
        emptyLimits(toolId);
    } else {
        tools.remove(toolId);
        setPausedTools(tools);
    }
}

void UsageStore::setRefreshSpeed(RefreshSpeed speed) {
    refreshSpeed_ = speed;
    env_.defaults.setInteger(kRefreshSpeed, SettingsEnums::seconds(speed));
    notify();
    schedule_->setSpeed(speed);
}

void UsageStore::setToolSources(const QMap<QString, QString>& sources) {
    QSet<QString> tools(sources.keyBegin(), sources.keyEnd());
    tools.unite(QSet<QString>(toolSources_.keyBegin(), toolSources_.keyEnd()));
    for (const QString& toolId : tools) {
        if (sources.value(toolId) != toolSources_.value(toolId)) {
            generations_.advance(toolId);
        }
    }
    toolSources_ = sources;
    env_.defaults.setStringMap(kToolSources, sources);
    notify();
    refresh();
}
