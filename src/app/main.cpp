#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Meterwick"));
    // An accessory application: it lives in the tray, and closing a window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    return QApplication::exec();
}
