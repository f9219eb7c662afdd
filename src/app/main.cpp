#include "app/AppLife.h"
#include "platform/BuildSettings.h"
#include "platform/ChildProcess.h"
#include "platform/OwnStart.h"
#include "platform/linux/QuietConsole.h"
#include "platform/linux/ShutdownSignals.h"
#include "platform/linux/SingleInstance.h"
#include "services/CrashReporter.h"
#include "ui/kit/KitStyle.h"
#include "ui/panel/PanelWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLoggingCategory>

#include <vector>

int main(int argc, char* argv[]) {
    // The environment the programs we start get, before anything we load changes ours.
    ChildProcess::captureStartingEnvironment();
    // And how it was started, so that a restart starts it so again: Qt takes its own options
    // out of the arguments, and can't name a program whose path isn't UTF-8.
    OwnStart::capture(argc, argv);
    // Before anything else, so that a crash while starting leaves a report as well; the next
    // start sends it.
    CrashReporter::captureCrashes();
    // The browser engine shares its OpenGL contexts with the application's; without this it
    // warns at start that it was set up too late.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // What a user sees on the console is what needs their action. Our own debug lines, the
    // engine's start-up report and the pages' console lines show only when QT_LOGGING_RULES,
    // which comes after these rules, asks for them.
    QLoggingCategory::setFilterRules(
        QStringLiteral("meterwick.*.debug=false\n"
                       "meterwick.*.info=false\n"
                       "qt.webenginecontext.debug=false\n"
                       "qt.webenginecontext.info=false\n"
                       "js=false"));
    QuietConsole::install();

    // The application object reads its arguments for as long as it lives.
    QList<QByteArray> arguments =
        PanelWindow::preferPlaceableWindows(QList<QByteArray>(argv, argv + argc));
    std::vector<char*> pointers;
    for (QByteArray& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    int count = int(arguments.size());
    QApplication app(count, pointers.data());
    QApplication::setApplicationName(QStringLiteral("Meterwick"));
    QApplication::setDesktopFileName(QStringLiteral("meterwick"));
    QApplication::setApplicationVersion(QString::fromUtf8(BuildSettings::version));

    // After an installed update or an import the new process starts only once this one's life
    // is over: its services, tray item and windows gone, its settings written and its claim as
    // the only copy released, which a new process would otherwise find and leave at once.
    ProcessRelauncher::afterLife([]() -> std::optional<RelaunchRequest> {
        // A second start (autostart and a manual one) shows the running copy's panel instead.
        SingleInstance instance(QDBusConnection::sessionBus(),
                                qEnvironmentVariable("XDG_RUNTIME_DIR"));
        if (!instance.first()) {
            instance.askRunningToOpenPanel();
            return std::nullopt;
        }
        ShutdownSignals shutdown;

        // An accessory application: it lives in the tray, and closing a window must not end it.
        QApplication::setQuitOnLastWindowClosed(false);
        // One style everywhere, so our light and dark palettes look the same on every desktop,
        // and our mark as every window's icon.
        KitStyle::install();

        return AppLife::run();
    });
    return 0;
}
