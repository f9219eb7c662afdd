#pragma once

#include "app/AntigravityLauncher.h"
#include "platform/RestCloudDatabase.h"
#include "platform/Workspace.h"
#include "platform/linux/LinuxPowerMonitor.h"
#include "platform/linux/LinuxSecretStore.h"
#include "services/AlertManager.h"
#include "services/MacDiagnostics.h"
#include "services/MacRemoteRules.h"
#include "services/SharedContainer.h"
#include "signin/NoSignIns.h"
#include "store/StoreServices.h"
#include "store/ToolReaders.h"
#include "store/UsageStore.h"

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
    MacDiagnostics& diagnostics() { return diagnostics_; }
    Workspace& workspace() { return *workspace_; }
    AntigravityLauncher& antigravity() { return antigravity_; }

    // The watcher of the tools' folders, calling `onChange` when one of them changes.
    std::unique_ptr<QObject> makeActivityWatcher(std::function<void()> onChange);

private:
    // The website login window of the tool, for signing in until the browser sign-ins exist.
    bool openLoginWindow(const QString& toolId, std::function<void()> completion);

    Environment& env_;
    std::unique_ptr<Workspace> workspace_;
    std::unique_ptr<ToolReaders> readers_;
    AntigravityLauncher antigravity_;
    NoSignIns signIns_;
    AlertManager alerts_;
    LinuxSecretStore secrets_;
    RestCloudDatabase cloud_;
    MacDiagnostics diagnostics_;
    MacRemoteRules remoteRules_;
    SharedContainer sync_;
    LinuxPowerMonitor power_;
};
