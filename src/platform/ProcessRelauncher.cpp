/*
 * Holds at most one relaunch request until the application has shut down, then starts it as a
 * detached process. The quitAnd methods store the request first and then queue the quit; later the
 * request is taken out and passed to start(), either by runPending() or through the life function
 * given to afterLife().
 */
#include "platform/ProcessRelauncher.h"

#include "platform/ChildProcess.h"
#include "platform/OwnStart.h"

#include <QCoreApplication>
#include <QFile>

void ProcessRelauncher::request(const QString& program, const QStringList& arguments) {
    // Encoded to bytes here because the process is started with bytes; requestRestart() gets bytes
    // from OwnStart and needs no conversion.
    RelaunchRequest request{QFile::encodeName(program), {}};
    for (const QString& argument : arguments) {
        request.arguments.append(argument.toLocal8Bit());
    }
    // A later request replaces an earlier one that has not been taken yet.
    pending_ = std::move(request);
}

void ProcessRelauncher::requestRestart() {
    pending_ = RelaunchRequest{OwnStart::program(), OwnStart::arguments()};
}

void ProcessRelauncher::quitAndRelaunch(const QString& program, const QStringList& arguments) {
    request(program, arguments);
    quitSoon();
}

void ProcessRelauncher::quitAndRestart() {
    requestRestart();
    quitSoon();
}

void ProcessRelauncher::quitSoon() {
    // Queued, so the caller finishes its own work before the loop winds down.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

bool ProcessRelauncher::runPending() {
    // Taking empties the slot before the start, so a second call cannot launch the same request
    // again, even if this start fails.
    const auto request = take();
    return request && start(*request);
}

bool ProcessRelauncher::start(const RelaunchRequest& request) {
    return ChildProcess::startDetached(request.program, request.arguments);
}

bool ProcessRelauncher::afterLife(const std::function<std::optional<RelaunchRequest>()>& life,
                                  const std::function<bool(const RelaunchRequest&)>& starter) {
    const std::optional<RelaunchRequest> request = life();
    if (!request) {
        return false;
    }
    return starter ? starter(*request) : start(*request);
}
