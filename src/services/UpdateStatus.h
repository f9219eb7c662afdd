#pragma once

#include <QObject>
#include <QString>

// What the panel's update pill knows of software updates: the found version, whether it waits
// to be installed, and the one thing the pill asks for.
class UpdateStatus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The version of the update found or waiting; empty when none is known.
    virtual QString availableVersion() const = 0;
    // An update has been downloaded and verified, and waits to be installed.
    virtual bool readyToInstall() const = 0;
    // Installs the waiting update (and relaunches) when one waits, else starts a check the
    // user sees, with its progress and result shown to them.
    virtual void installOrCheck() = 0;

signals:
    // Any of the values above changed.
    void changed();
};
