#pragma once

#include "model/LimitBar.h"
#include "model/PlanTable.h"
#include "model/ProviderReport.h"
#include "model/SettingsEnums.h"
#include "model/UsageProvider.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "services/SyncedUsage.h"
#include "store/ReadGenerations.h"
#include "store/StoreServices.h"
#include "store/ToolReadResult.h"
#include "store/WidgetPush.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class RefreshSchedule;
class SavedNumbers;
class UsageHistory;

// The one store of the application: every setting, every number shown and all refresh
// bookkeeping, on the main thread. Views observe `changed()`, emitted after every assignment
// of a published field. Settings are written to the standard suite on every assignment.
//
// State with a life of its own sits in classes the store owns: UsageHistory (samples),
// SavedNumbers (saved bars, success times, refill marks), RefreshSchedule (timers, sleep and
// power) and WidgetPush (widget file, widget reload, cloud copy). The store's own code is split
// by concern:
//   UsageStore.cpp           construction, settings and their writes, migrations
//   UsageStoreSchedule.cpp   the schedule's hooks, reset marking of the shown bars
//   UsageStoreSources.cpp    tool sources, login states, log-in/log-out, the Claude website read
//   UsageStoreRefresh.cpp    the single flight and the five concurrent reads
//   UsageStoreMerge.cpp      the merge, the after-effects, the token count
//   UsageStoreSaved.cpp      the saved numbers as the views ask for them
//   UsageStoreSelection.cpp  what the tray and the panel show
//   UsageStorePush.cpp       what the widget file and the cloud copy are given
class UsageStore : public QObject {
    Q_OBJECT

public:
    using Providers = QList<std::shared_ptr<UsageProvider>>;
    struct MenuItem {
        QString key;  // tool id, or tool id + "#week"
        double percent = 0;
        friend bool operator==(const MenuItem&, const MenuItem&) = default;
    };

    // Loads the settings (running the one-time migrations), builds the first reports from the
    // saved numbers, then starts the first refresh, the timers and the system observers.
    UsageStore(Environment& env, StoreServices services, Providers providers,
               QObject* parent = nullptr);
    ~UsageStore() override;

    // Claude, Codex, Antigravity (only when `antigravityInstalled`), Grok, Cursor.
    static Providers defaultProviders(std::shared_ptr<UsageProvider> claude,
                                      std::shared_ptr<UsageProvider> codex,
                                      std::shared_ptr<UsageProvider> gemini,
                                      bool antigravityInstalled);

    Environment& environment() const { return env_; }

    // ---- Published state --------------------------------------------------------------------
    const QList<ProviderReport>& reports() const { return reports_; }
    std::optional<ProviderReport> report(const QString& toolId) const;
    QDateTime updated() const { return updated_; }
    const Providers& providers() const { return providers_; }
    // Whether the refreshes read the tool at all (Antigravity only when it was installed at the
    // start).
    bool reads(const QString& toolId) const;
    bool refreshing() const { return refreshing_; }
    bool checking() const { return checking_; }
    int panelOpens() const { return panelOpens_; }
    const QMap<QString, QString>& lastError() const { return lastError_; }
    const QMap<QString, QString>& plans() const { return plans_.labels(); }
    const QSet<QString>& justRefilled() const;
    std::optional<QDateTime> lastChecked() const { return lastChecked_; }
    std::optional<QString> claudeVia() const { return claudeVia_; }
    const QMap<QString, QString>& sourceVia() const { return sourceVia_; }
    const QSet<QString>& webNeedsLogin() const { return webNeedsLogin_; }
    bool claudeNeedsLogin() const { return claudeNeedsLogin_; }
    std::optional<QString> syncStatus() const { return syncStatus_; }
    const QMap<QString, QDateTime>& lastSuccess() const;
    const QSet<QString>& hadNumbers() const { return hadNumbers_; }
    // Whether numbers show as the share left (`dashShowLeft` in the suite shared with the
    // widgets).
    bool showsLeft() const;

    void addPanelOpen();

    // ---- Settings (each assignment writes its key; some also refresh) -----------------------
    ClaudeSource claudeSource() const { return claudeSource_; }
    void setClaudeSource(ClaudeSource source);
    const QSet<QString>& hiddenTools() const { return hiddenTools_; }
    void setHiddenTools(const QSet<QString>& tools);
    MenuBarStyle menuBarStyle() const { return menuBarStyle_; }
    void setMenuBarStyle(MenuBarStyle style);
    const QMap<QString, QString>& toolMetrics() const { return toolMetrics_; }
    void setToolMetrics(const QMap<QString, QString>& metrics);
    bool menuShowsWeek() const { return menuShowsWeek_; }
    void setMenuShowsWeek(bool shows);
    std::optional<QString> focusedTool() const { return focusedTool_; }
    void setFocusedTool(const std::optional<QString>& toolId);
    const QStringList& toolOrder() const { return toolOrder_; }
    void setToolOrder(const QStringList& order);
    void setLastSuccess(const QMap<QString, QDateTime>& times);
    const QSet<QString>& pausedTools() const { return pausedTools_; }
    void setPausedTools(const QSet<QString>& tools);
    void setPaused(const QString& toolId, bool paused);
    RefreshSpeed refreshSpeed() const { return refreshSpeed_; }
    void setRefreshSpeed(RefreshSpeed speed);
    const QMap<QString, QString>& toolSources() const { return toolSources_; }
    void setToolSources(const QMap<QString, QString>& sources);

    // ---- Scheduling --------------------------------------------------------------------------
    void scheduleTimer();
    void refreshIfStale();
    // The interval of the running refresh timer, absent while none runs (asleep).
    std::optional<double> timerInterval() const;

    // ---- Sources and login states -----------------------------------------------------------
    ToolSource source(const QString& toolId) const;
    void setSource(ToolSource source, const QString& toolId);
    std::optional<QString> via(const QString& toolId) const;
    bool needsLogin(const QString& toolId) const;
    bool confirmLoggedOut(const QString& toolId, bool loggedOut);
    void showLogin(const QString& toolId);
    void onWebLoginFinished(const QString& toolId);
    void showToolAndRefresh(const QString& toolId);
    QCoro::Task<> logOut(QString toolId);
    QCoro::Task<ToolReadResult> readClaudeWebsite();

    // ---- Refresh -------------------------------------------------------------------------------
    // Starts a refresh, or marks that one more is wanted while one runs.
    void refresh();
    QCoro::Task<ToolReadResult> refreshClaude(ClaudeSource source);
    QCoro::Task<ToolReadResult> readWebsiteTool(QString toolId, ToolSource source,
                                                std::optional<QString> appLabel);
    // The widget reload runs when the next check happens (set by the refresh notification).
    void setForceWidgetReload(bool force);

    // The after-effects of a merge, in the order they run.
    enum class AfterEffect { saveLimits, pushToCloud, alerts, history, widgets, diagnosticsUpload };
    // Test seam: told of each after-effect just before it runs, with the bars by tool that the
    // saved numbers and the cloud copy are given. Nothing in the application sets it.
    using AfterEffectProbe =
        std::function<void(AfterEffect, const QMap<QString, QList<LimitBar>>& bars)>;
    void setAfterEffectProbe(AfterEffectProbe probe) { afterEffectProbe_ = std::move(probe); }

    // ---- Saved numbers -------------------------------------------------------------------------
    QMap<QString, QList<LimitBar>> loadSavedLimits() const;
    void saveLimits(const QMap<QString, QList<LimitBar>>& bars);
    void forgetSavedLimits(const QString& toolId);
    static QList<LimitBar> markResetBars(const QList<LimitBar>& bars, const QDateTime& now);
    void markRefilled(const QString& toolId, const QList<LimitBar>& previous,
                      const QList<LimitBar>& fresh);
    std::optional<QDateTime> lastUpdated() const;
    bool isStale(const QString& toolId) const;
    QMap<QString, QDateTime> recentSuccesses(const QMap<QString, QDateTime>& successes) const;

    // ---- Selection
    // -------------------------------------------------------------------------------
    QList<ProviderReport> visibleReports() const;
    bool comesBefore(const QString& a, const QString& b) const;
    QList<ProviderReport> focusCandidates() const;
    std::optional<ProviderReport> focusedReport() const;
    void cycleFocus(int step);
    ToolMetric metric(const QString& toolId) const;
    static std::optional<double> percent(const QList<LimitBar>& bars, ToolMetric metric);
    QList<MenuItem> menuItems(const ProviderReport& report) const;
    QList<MenuItem> menuBarItems() const;
    static QString baseToolID(const QString& key);
    // The visible reports that get a card: with bars, paused, failing after having had numbers,
    // and Claude while its website needs a login (its login card).
    QList<ProviderReport> panelReports() const;

    // ---- Widgets and cloud copy -------------------------------------------------------------
    void reloadWidgetsIfNeeded();
    void pushToICloud(const QMap<QString, QList<LimitBar>>& bars,
                      const std::optional<QString>& claudeVia);
    SyncedUsage syncedUsage(const QString& toolId, const QList<LimitBar>& bars,
                            const QDateTime& pushTime) const;

    // ---- Texts for the status item ----------------------------------------------------------
    QString accessibilityLabel() const;
    QString resetText(const QDateTime& date) const;

    UsageHistory& history() const { return *history_; }

signals:
    // Emitted after any published field changed.
    void changed();

private:
    // The one door through which tests place reports and run-time state that only a refresh
    // would set (tests/store/StoreTestKit.h).
    friend class StoreTestKit;

    struct RefreshSnapshot;
    QCoro::Task<> refreshAll(Providers providers);
    QCoro::Task<ToolReadResult> fetchTool(QString toolId, QSet<QString> paused, ToolSource source,
                                          ClaudeSource claudeSource, bool readGemini);
    // `dropped`: tools whose read lost its right to land while it ran (see ReadGenerations).
    void applyLoginState(const ToolReadResult& claude, const ToolReadResult& codex,
                         const ToolReadResult& grok, const ToolReadResult& cursor,
                         const QSet<QString>& dropped);
    void buildReports(const ToolReadResult& claude, const ToolReadResult& codex,
                      const ToolReadResult& grok, const ToolReadResult& cursor,
                      const ToolReadResult& gemini,
                      const QMap<QString, QList<LimitBar>>& barsByTool, const QSet<QString>& paused,
                      const QSet<QString>& dropped);
    void endSingleFlight();
    void runAfterEffects(const QMap<QString, QList<LimitBar>>& bars);
    void countTokens(Providers providers);
    void applyReports(const QList<ProviderReport>& counted);
    void startSchedule();
    void startPush();
    WidgetPush::Tool pushedTool(const QString& toolId, const QString& name,
                                const QList<LimitBar>& bars,
                                const std::optional<QString>& claudeVia) const;
    QString providerName(const QString& toolId) const;
    // The reset watch's tick: bars whose reset time has come show as reset, and a refresh
    // fetches the new numbers.
    void markResetReports();
    void emptyLimits(const QString& toolId);
    void notify() { emit changed(); }

    Environment& env_;
    StoreServices services_;
    std::unique_ptr<UsageHistory> history_;
    std::unique_ptr<SavedNumbers> saved_;
    std::unique_ptr<WidgetPush> push_;

    QList<ProviderReport> reports_;
    QDateTime updated_;
    Providers providers_;
    bool refreshing_ = false;
    bool checking_ = false;
    ClaudeSource claudeSource_ = ClaudeSource::website;
    int panelOpens_ = 0;
    QSet<QString> hiddenTools_;
    MenuBarStyle menuBarStyle_ = MenuBarStyle::oneTool;
    QMap<QString, QString> toolMetrics_;
    bool menuShowsWeek_ = false;
    std::optional<QString> focusedTool_;
    QSet<QString> hadNumbers_;
    QStringList toolOrder_;
    QMap<QString, QString> lastError_;
    PlanTable plans_;
    QSet<QString> pausedTools_;
    std::optional<QDateTime> lastChecked_;
    RefreshSpeed refreshSpeed_ = RefreshSpeed::fast;
    std::optional<QString> claudeVia_;
    QMap<QString, QString> sourceVia_;
    QSet<QString> webNeedsLogin_;
    QMap<QString, QString> toolSources_;
    bool claudeNeedsLogin_ = false;
    std::optional<QString> syncStatus_;
    QMap<QString, QDateTime> fetchedAt_;
    QMap<QString, int> loggedOutStrikes_;
    bool counting_ = false;
    // The count on the pool reads through the providers, which use the environment the store
    // was given: the store waits for it as it goes, since the environment may go right after.
    QFuture<QList<ProviderReport>> count_;
    bool refreshAgain_ = false;
    AfterEffectProbe afterEffectProbe_;
    ReadGenerations generations_;
    // Last: its timers call back into the fields above, so it goes first when the store ends.
    std::unique_ptr<RefreshSchedule> schedule_;
};
