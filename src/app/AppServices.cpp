/*
 * Builds the long-lived services in dependency order and connects them through callbacks that lead
 * back into this object. A sign-in that needs a website window comes through openLoginWindow, and
 * a cookie won by a sign-in comes through storeWebsiteCookie; both look the reader up by tool id
 * and report false when there is none. The store gets its collaborators and its list of tools from
 * here.
 */
#include "app/AppServices.h"

#include "app/LiveToolReaders.h"
#include "model/ToolInfo.h"
#include "platform/Environment.h"
#include "platform/linux/XdgWorkspace.h"
#include "readers/ActivityWatcher.h"
#include "readers/DownloadedReaders.h"
#include "readers/WebsiteReader.h"
#include "readers/antigravity/AntigravityInstallation.h"
#include "readers/claude/ClaudeProvider.h"
#include "readers/codex/CodexProvider.h"

// Members are built in the header's declaration order, whatever the order of this list, and
// destroyed in reverse. So downloaded_ and google_ exist before the readers that receive them, and
// outlive them.
AppServices::AppServices(Environment& env, std::unique_ptr<Workspace> workspace,
                         std::unique_ptr<ToolReaders> readers)
    : env_(env),
      workspace_(workspace ? std::move(workspace) : std::make_unique<XdgWorkspace>()),
      loginAlert_([this](const QString& toolId, std::function<void()> completion) {
          // Captures this before readers_ is built, so it may run only after construction.
          return openLoginWindow(toolId, std::move(completion));
      }),
      google_(BrowserSignIn::Context{env, secrets_, *workspace_, loginAlert_, downloaded_},
              GoogleSignIn::Settings::fromBuild()),
      readers_(readers ? std::move(readers)
                       : std::make_unique<LiveToolReaders>(env, downloaded_, google_)),
      antigravity_(*workspace_, env.defaults, env.simulateFreshInstall),
      signIns_(
          BrowserSignIn::Context{env, secrets_, *workspace_, loginAlert_, downloaded_},
          [this](const QString& toolId, std::function<void()> completion) {
              return openLoginWindow(toolId, std::move(completion));
          },
          SignInDispatcher::Settings::fromBuild(),
          [this](QNetworkCookie cookie) {
              return storeWebsiteCookie(ToolIds::cursor, std::move(cookie));
          }),
      notifier_(QDBusConnection::sessionBus()),
      alerts_(env.defaults, env.clock, notifier_),
      cloud_(env.defaults, secrets_, env.network, env.clock),
      diagnostics_(env.defaults, env.clock, &cloud_),
      remoteRules_(env.defaults, env.clock, &cloud_,
                   [this](const QMap<QString, QString>& texts) { downloaded_.install(texts); }),
      sync_(env.appGroupFolder, QDBusConnection::sessionBus(), &cloud_),
      power_(QDBusConnection::systemBus()) {
    // Signals are passed on unchanged. appSignals_ is declared before both senders, so it outlives
    // them.
    QObject::connect(&google_, &AntigravityGoogle::antigravityGoogleChanged, &appSignals_,
                     &AppSignals::antigravityGoogleChanged);
    QObject::connect(&signIns_, &SignInDispatcher::signInWaitingChanged, &appSignals_,
                     &AppSignals::signInWaitingChanged);
}

AppServices::~AppServices() = default;

bool AppServices::openLoginWindow(const QString& toolId, std::function<void()> completion) {
    // Claude's reader has its own accessor and is always present; website() may give null for
    // other ids.
    WebsiteReader* reader =
        toolId == ToolIds::claude ? &readers_->claudeWebsite() : readers_->website(toolId);
    if (!reader) {
        return false;
    }
    reader->showLogin(std::move(completion));
    return true;
}

// The arguments are taken by value so that the coroutine owns them, even if its caller has gone
// on.
QCoro::Task<bool> AppServices::storeWebsiteCookie(QString toolId, QNetworkCookie cookie) {
    WebsiteReader* reader = readers_->website(toolId);
    if (!reader) {
        co_return false;
    }
    const bool stored = co_await reader->storeSessionCookie(std::move(cookie));
    co_return stored;
}

StoreServices AppServices::storeServices() {
    return {*readers_, signIns_, alerts_, diagnostics_, remoteRules_, sync_, power_};
}

// Installation is checked anew on each call, so a list made earlier doesn't follow a later
// install.
UsageStore::Providers AppServices::providers() const {
    // Antigravity keeps no logs we read; its limits come through the readers.
    const bool antigravityInstalled = isAntigravityInstalled(env_);
    return UsageStore::defaultProviders(
        std::make_shared<ClaudeProvider>(env_), std::make_shared<CodexProvider>(env_, downloaded_),
        std::make_shared<NoLogsProvider>(QStringLiteral("gemini"), QStringLiteral("Antigravity")),
        antigravityInstalled);
}

// The caller owns the watcher and must destroy it before whatever onChange captures.
std::unique_ptr<QObject> AppServices::makeActivityWatcher(std::function<void()> onChange) {
    return std::make_unique<ActivityWatcher>(env_, std::move(onChange));
}
