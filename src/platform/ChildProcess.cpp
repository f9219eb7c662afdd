#include "platform/ChildProcess.h"

#include <QProcess>

#include <optional>

namespace ChildProcess {

namespace {

// Set once, in main before any other thread runs, and only read afterwards.
std::optional<QProcessEnvironment>& starting() {
    static std::optional<QProcessEnvironment> environment;
    return environment;
}

}  // namespace

void captureStartingEnvironment() {
    if (!starting()) {
        starting() = QProcessEnvironment::systemEnvironment();
    }
}

QProcessEnvironment environment() {
    QProcessEnvironment environment =
        starting() ? *starting() : QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    return environment;
}

void prepare(QProcess& process) {
    process.setProcessEnvironment(environment());
}

bool startDetached(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty()) {
        process.setWorkingDirectory(workingDirectory);
    }
    prepare(process);
    return process.startDetached();
}

}  // namespace ChildProcess
