#include "app/AppDelegate.h"
#include "app/AppEnvironment.h"
#include "app/AppServices.h"
#include "platform/BuildSettings.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Meterwick"));
    QApplication::setDesktopFileName(QStringLiteral("meterwick"));
    QApplication::setApplicationVersion(QString::fromUtf8(BuildSettings::version));
    // An accessory application: it lives in the tray, and closing a window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // One style everywhere, so our light and dark palettes look the same on every desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    AppEnvironment environment;
    AppServices services(environment.env());
    {
        AppDelegate delegate(environment.env(), services);
        QMetaObject::invokeMethod(&delegate, &AppDelegate::applicationDidFinishLaunching,
                                  Qt::QueuedConnection);
        QApplication::exec();
    }
    // After an installed update or an import: the new process starts once this one has let
    // go of its tray item and windows.
    services.relauncher().runPending();
    return 0;
}
