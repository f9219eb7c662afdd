#pragma once

#include "services/UpdateStatus.h"

// An updater whose known update the test sets, counting what is asked of it.
class FakeUpdater final : public UpdateStatus {
public:
    QString availableVersion() const override { return version; }
    bool readyToInstall() const override { return ready; }
    void installOrCheck() override { ++asks; }

    void set(const QString& newVersion, bool isReady) {
        version = newVersion;
        ready = isReady;
        emit changed();
    }

    QString version;
    bool ready = false;
    int asks = 0;
};
