#include "app/AppDelegate.h"
#include "app/AppEnvironment.h"
#include "app/AppServices.h"
#include "ui/panel/PanelWindow.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    PanelWindow::preferPlaceableWindows();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Meterwick"));
    QApplication::setDesktopFileName(QStringLiteral("meterwick"));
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
