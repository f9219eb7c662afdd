#pragma once

#include <QObject>
#include <QString>

// Software updates, as the panel's update pill sees them. This form knows no update: nothing
// is checked or installed until an update feed exists.
class Updater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The version text of an update found by the last check; empty when none is known.
    virtual QString availableVersion() const { return {}; }
    // An update has been downloaded and verified, and waits to be installed.
    virtual bool readyToInstall() const { return false; }
    // Installs the waiting update and relaunches.
    virtual void installNow() {}
    // A check the user asked for, with its result shown to them.
    virtual void checkForUpdates() {}

signals:
    // Any of the values above changed.
    void changed();
};
