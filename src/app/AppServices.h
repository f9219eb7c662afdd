#pragma once

#include "app/AntigravityLauncher.h"
#include "platform/AppSignals.h"
#include "platform/ProcessRelauncher.h"
#include "platform/RestCloudDatabase.h"
#include "platform/Workspace.h"
#include "platform/linux/AutostartLoginItem.h"
#include "platform/linux/FreedesktopNotifier.h"
#include "platform/linux/LogindPowerMonitor.h"
#include "platform/linux/SecretServiceStore.h"
#include "readers/DownloadedReaders.h"
#include "services/AlertManager.h"
#include "services/CloudRemoteRules.h"
#include "services/DailyDiagnostics.h"
#include "services/SharedContainer.h"
#include "signin/GoogleSignIn.h"
#include "signin/SignInDispatcher.h"
#include "store/StoreServices.h"
#include "store/ToolReaders.h"
#include "store/UsageStore.h"
#include "ui/signin/LoginFailureBox.h"

#include <QObject>

#include <functional>
#include <memory>

struct Environment;

// Every long-lived neighbour of the store, made once at start and kept until exit: the readers,
// the sign-ins, the background services, the desktop (workspace) and the Antigravity launcher.
// Tests replace the readers or the workspace with fakes.
class AppServices {
public:
    explicit AppServices(Environment& env, std::unique_ptr<Workspace> workspace = nullptr,
                         std::unique_ptr<ToolReaders> readers = nullptr);
    ~AppServices();

    StoreServices storeServices();
    // The tools the store reads; Antigravity only when it is installed now.
    UsageStore::Providers providers() const;

    AlertService& alerts() { return alerts_; }
    // The same, for the Alerts page, which also asks whether notifications can be shown.
    AlertManager& alertManager() { return alerts_; }
    Notifier& notifier() { return notifier_; }
    // The in-process announcements (shortcut changed, Google sign-in stored, look applied).
    AppSignals& appSignals() { return appSignals_; }
    DailyDiagnostics& diagnostics() { return diagnostics_; }
    Workspace& workspace() { return *workspace_; }
    AntigravityLauncher& antigravity() { return antigravity_; }
    // The Google sign-in for Antigravity's quota (its settings row and the welcome window).
    AntigravityGoogle& antigravityGoogle() { return google_; }
    // Whether Meterwick starts when the user logs in (the XDG autostart entry).
    LoginItem& loginItem() { return loginItem_; }
    // Starts the application anew once its event loop has ended (main() runs what is pending).
    ProcessRelauncher& relauncher() { return relauncher_; }

    // The watcher of the tools' folders, calling `onChange` when one of them changes.
    std::unique_ptr<QObject> makeActivityWatcher(std::function<void()> onChange);

private:
    // The website login window of the tool: the way in for tools without a browser sign-in,
    // and the fallback when one fails.
    bool openLoginWindow(const QString& toolId, std::function<void()> completion);
    // Hands a sign-in cookie to the tool's website reader, which keeps it in the web profile.
    QCoro::Task<bool> storeWebsiteCookie(QString toolId, QNetworkCookie cookie);

    Environment& env_;
    // Before every reader that looks into it.
    DownloadedReaders downloaded_;
    AppSignals appSignals_;
    std::unique_ptr<Workspace> workspace_;
    SecretServiceStore secrets_;
    LoginFailureBox loginAlert_;
    GoogleSignIn google_;
    std::unique_ptr<ToolReaders> readers_;
    AntigravityLauncher antigravity_;
    SignInDispatcher signIns_;
    FreedesktopNotifier notifier_;
    AlertManager alerts_;
    RestCloudDatabase cloud_;
    DailyDiagnostics diagnostics_;
    CloudRemoteRules remoteRules_;
    SharedContainer sync_;
    LogindPowerMonitor power_;
    ProcessRelauncher relauncher_;
    AutostartLoginItem loginItem_{AutostartLoginItem::defaultFolder(),
                                  AutostartLoginItem::currentProgram()};
};
