#pragma once

#include <QObject>

// Software updates. Debian installs come through the package manager, so the updater starts
// nothing yet; start-up creates it so an update check can be added without touching start-up.
class Updater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};
