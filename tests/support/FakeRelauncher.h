#pragma once

#include "platform/Relauncher.h"

#include <QList>

// Records relaunch requests instead of ending the test's event loop.
class FakeRelauncher final : public Relauncher {
public:
    void quitAndRelaunch(const QString& program, const QStringList& arguments) override {
        requests.append({program, arguments});
    }
    void quitAndRestart() override { ++restarts; }
    struct Request {
        QString program;
        QStringList arguments;
    };
    QList<Request> requests;
    // Restarts of the very program as it was started.
    int restarts = 0;
};
