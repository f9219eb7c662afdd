#include "platform/linux/QuietConsole.h"

#include <QString>
#include <QtGlobal>

namespace {

QtMessageHandler previous = nullptr;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The browser engine says so on every start when it runs without its sandbox, which it can
    // only do as root, where the start script turns the sandbox off: nothing left to act on.
    if (type == QtInfoMsg && text == QLatin1String("Sandboxing disabled by user.")) {
        return;
    }
    previous(type, context, text);
}

}  // namespace

namespace QuietConsole {

void install() {
    if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES") || previous) {
        return;
    }
    previous = qInstallMessageHandler(filter);
}

}  // namespace QuietConsole
