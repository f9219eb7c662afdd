#include "app/AppDelegate.h"
#include "app/AppEnvironment.h"
#include "app/AppServices.h"
#include "platform/linux/ShutdownSignals.h"
#include "platform/linux/SingleInstance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Meterwick"));
    QApplication::setDesktopFileName(QStringLiteral("meterwick"));

    // A second start (autostart and a manual one) shows the running copy's panel instead.
    SingleInstance instance(QDBusConnection::sessionBus(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (!instance.first()) {
        instance.askRunningToOpenPanel();
        return 0;
    }
    ShutdownSignals shutdown;

    // An accessory application: it lives in the tray, and closing a window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // One style everywhere, so our light and dark palettes look the same on every desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    AppEnvironment environment;
    AppServices services(environment.env());
    AppDelegate delegate(environment.env(), services);
    QMetaObject::invokeMethod(&delegate, &AppDelegate::applicationDidFinishLaunching,
                              Qt::QueuedConnection);
    QApplication::exec();
    return 0;
}
