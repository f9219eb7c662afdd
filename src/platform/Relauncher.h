#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Starting the application anew: after an update is installed, or after settings are imported.
// The new process must start only once this one has left its event loop and let go of
// everything (settings written, tray item gone, its claim as the only copy released), or the two
// would run side by side, each writing the settings, and the new one would leave at once as a
// second copy. So the request is kept and carried out by main() after the application's life.
class Relauncher {
public:
    virtual ~Relauncher() = default;

    // Ends the event loop; once everything is torn down, `program` is started with `arguments`.
    virtual void quitAndRelaunch(const QString& program, const QStringList& arguments) = 0;
};

struct RelaunchRequest {
    QString program;
    QStringList arguments;
};

class ProcessRelauncher final : public Relauncher {
public:
    void quitAndRelaunch(const QString& program, const QStringList& arguments) override;

    // Keeps the request without ending the loop.
    void request(const QString& program, const QStringList& arguments);
    bool pending() const { return pending_.has_value(); }
    // Hands the request over (for main(), before the services that hold this are destroyed).
    std::optional<RelaunchRequest> take() { return std::exchange(pending_, std::nullopt); }

    // Takes the request and starts it; false when nothing was requested or it failed to start.
    bool runPending();

    // Starts the program detached; false when it could not be started, and the application is
    // then simply started by the user next time.
    static bool start(const RelaunchRequest& request);

    // One life of the application: `life` builds it, runs its event loop, takes the pending
    // request and destroys everything it built; only after it has returned is that request
    // started (by `starter`, `start` when empty). False when nothing was started.
    static bool afterLife(const std::function<std::optional<RelaunchRequest>()>& life,
                          const std::function<bool(const RelaunchRequest&)>& starter = {});

private:
    std::optional<RelaunchRequest> pending_;
};
