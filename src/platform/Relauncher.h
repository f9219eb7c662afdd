#pragma once

#include <QString>
#include <QStringList>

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
    // Ends the event loop; once everything is torn down, this very program starts again as it
    // was started: the same executable (or AppImage), the same arguments, the environment it
    // was started with.
    virtual void quitAndRestart() = 0;
};
