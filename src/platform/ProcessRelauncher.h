#pragma once

#include "platform/Relauncher.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>
#include <utility>

// What main() starts once the application's life is over, as the system takes it: a path or an
// argument need not be UTF-8 text.
struct RelaunchRequest {
    QByteArray program;
    QList<QByteArray> arguments;  // after the program's name
};

// The relauncher of this application: it keeps the request until main() has torn everything
// down, then starts the program as a detached process.
class ProcessRelauncher final : public Relauncher {
public:
    void quitAndRelaunch(const QString& program, const QStringList& arguments) override;
    void quitAndRestart() override;

    // Keep the request without ending the loop.
    void request(const QString& program, const QStringList& arguments);
    void requestRestart();
    bool pending() const { return pending_.has_value(); }
    // Hands the request over (for main(), before the services that hold this are destroyed).
    std::optional<RelaunchRequest> take() { return std::exchange(pending_, std::nullopt); }

    // Takes the request and starts it; false when nothing was requested or it failed to start.
    bool runPending();

    // Starts the program detached, in the environment the application was started with; false
    // when it could not be started, and the application is then simply started by the user
    // next time.
    static bool start(const RelaunchRequest& request);

    // One life of the application: `life` builds it, runs its event loop, takes the pending
    // request and destroys everything it built; only after it has returned is that request
    // started (by `starter`, `start` when empty). False when nothing was started.
    static bool afterLife(const std::function<std::optional<RelaunchRequest>()>& life,
                          const std::function<bool(const RelaunchRequest&)>& starter = {});

private:
    void quitSoon();

    std::optional<RelaunchRequest> pending_;
};
