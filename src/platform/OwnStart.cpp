/*
 * Keeps the executable path and arguments from capture() in one function-local static that
 * program() and arguments() read later. program() looks at APPIMAGE on each call, ahead of the
 * captured path.
 */
#include "platform/OwnStart.h"

#include <QtGlobal>

#include <optional>
#include <utility>

#include <limits.h>
#include <unistd.h>

namespace OwnStart {

namespace {

struct Start {
    QByteArray executable;
    QList<QByteArray> arguments;
};

// Set once, in main before any other thread runs, and only read afterwards.
std::optional<Start>& captured() {
    static std::optional<Start> start;
    return start;
}

QByteArray runningExecutable() {
    QByteArray path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    // readlink cuts a long path silently, so a result that fills the whole buffer counts as
    // truncated and gives an empty path.
    return length > 0 && length < path.size() ? path.left(length) : QByteArray();
}

}  // namespace

void capture(int argc, char** argv) {
    Start start{runningExecutable(), {}};
    // Starts at 1 because argv[0] is the program's name, which program() supplies separately.
    for (int i = 1; i < argc && argv[i]; ++i) {
        start.arguments.append(QByteArray(argv[i]));
    }
    captured() = std::move(start);
}

QByteArray program() {
    const QByteArray appImage = qgetenv("APPIMAGE");
    if (!appImage.isEmpty()) {
        return appImage;
    }
    return captured() ? captured()->executable : runningExecutable();
}

QList<QByteArray> arguments() {
    return captured() ? captured()->arguments : QList<QByteArray>();
}

}  // namespace OwnStart
