#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Starting the application anew: after an update is installed, or after settings are imported.
// The new process must start only once this one has left its event loop (settings written,
// tray item gone), so the request is kept and carried out by main() after the loop.
class Relauncher {
public:
    virtual ~Relauncher() = default;

    // Ends the event loop; once it has ended, `program` is started with `arguments`.
    virtual void quitAndRelaunch(const QString& program, const QStringList& arguments) = 0;
};

class ProcessRelauncher final : public Relauncher {
public:
    void quitAndRelaunch(const QString& program, const QStringList& arguments) override;

    // Keeps the request without ending the loop.
    void request(const QString& program, const QStringList& arguments);
    bool pending() const { return pending_.has_value(); }
    // For main(), after the event loop has ended: starts the requested program detached.
    // False when nothing was requested or it could not be started; the installed application
    // is then simply started by the user next time.
    bool runPending();

private:
    struct Launch {
        QString program;
        QStringList arguments;
    };
    std::optional<Launch> pending_;
};
