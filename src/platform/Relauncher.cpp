/*
 * Holds at most one launch request while the application ends: quitAndRelaunch stores it and
 * queues the quit, and runPending later starts it as a detached process.
 */
#include "platform/Relauncher.h"

#include <QCoreApplication>
#include <QProcess>

void ProcessRelauncher::request(const QString& program, const QStringList& arguments) {
    pending_ = Launch{program, arguments};
}

void ProcessRelauncher::quitAndRelaunch(const QString& program, const QStringList& arguments) {
    request(program, arguments);
    // Queued, so the caller finishes its own work before the loop winds down.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

bool ProcessRelauncher::runPending() {
    if (!pending_) {
        return false;
    }
    // Emptied before the start, so a second call returns false even when this start failed.
    const Launch launch = *std::exchange(pending_, std::nullopt);
    return QProcess::startDetached(launch.program, launch.arguments);
}
