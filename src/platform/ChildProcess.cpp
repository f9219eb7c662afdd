#include "platform/ChildProcess.h"

#include <QProcess>

#include <cerrno>
#include <csignal>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ChildProcess {

namespace {

// Our activation token was given to us: it would make a child's window take the focus as if it
// were ours.
const char* const kOwnTokens[] = {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"};

struct Starting {
    QProcessEnvironment environment;
    // The same as "NAME=value" entries, byte for byte: a value need not be UTF-8 text, and
    // QProcessEnvironment hands out only decoded text.
    QList<QByteArray> entries;
};

// Set once, in main before any other thread runs, and only read afterwards.
std::optional<Starting>& starting() {
    static std::optional<Starting> environment;
    return environment;
}

QList<QByteArray> currentEntries() {
    QList<QByteArray> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        entries.append(QByteArray(*entry));
    }
    return entries;
}

bool isOwnToken(const QByteArray& entry) {
    for (const char* name : kOwnTokens) {
        if (entry.startsWith(name) && entry.size() > qsizetype(qstrlen(name)) &&
            entry.at(qsizetype(qstrlen(name))) == '=') {
            return true;
        }
    }
    return false;
}

std::vector<char*> pointersTo(QList<QByteArray>& list) {
    std::vector<char*> pointers;
    for (QByteArray& item : list) {
        pointers.push_back(item.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

void captureStartingEnvironment() {
    if (!starting()) {
        starting() = Starting{QProcessEnvironment::systemEnvironment(), currentEntries()};
    }
}

QProcessEnvironment environment() {
    QProcessEnvironment environment =
        starting() ? starting()->environment : QProcessEnvironment::systemEnvironment();
    for (const char* name : kOwnTokens) {
        environment.remove(QString::fromLatin1(name));
    }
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

bool startDetached(const QByteArray& program, const QList<QByteArray>& arguments) {
    // Everything the new process needs is made before the fork: between fork and exec only
    // async-signal-safe calls may run, as other threads may hold locks.
    QList<QByteArray> argumentList{program};
    argumentList += arguments;
    QList<QByteArray> entries = starting() ? starting()->entries : currentEntries();
    entries.removeIf(isOwnToken);
    std::vector<char*> argv = pointersTo(argumentList);
    std::vector<char*> envp = pointersTo(entries);

    // The exec closes the pipe's write end; a failure writes its errno there first.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t middle = ::fork();
    if (middle == 0) {
        // A session of its own, and a parent that is gone at once: the new process outlives
        // us and is never our zombie.
        ::setsid();
        const pid_t child = ::fork();
        if (child > 0) {
            ::_exit(0);
        }
        if (child == 0) {
            // What we blocked or ignored for ourselves is no setting of the new process's.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            ::execve(program.constData(), argv.data(), envp.data());
        }
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t got = -1;
    if (middle > 0) {
        while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
        do {
            got = ::read(report[0], &error, sizeof error);
        } while (got < 0 && errno == EINTR);
    }
    ::close(report[0]);
    return got == 0;
}

}  // namespace ChildProcess
