#include "ui/settings/SettingsWindow.h"

#include "store/UsageStore.h"
#include "ui/settings/SettingsView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

QWidget* showSettings(UsageStore& store, const SettingsServices& services) {
    static QPointer<QWidget> window;
    if (!window) {
        window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                          Qt::WindowMinimizeButtonHint);
        window->setWindowTitle(QStringLiteral("Meterwick Settings"));
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->setFixedSize(720, 520);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new SettingsView(store, services, window);
        view->setObjectName(QStringLiteral("settingsView"));
        layout->addWidget(view);
        // The content reads the store: it must not outlive it.
        QObject::connect(&store, &QObject::destroyed, window, &QObject::deleteLater);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), window->size());
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    window->show();
    window->showNormal();
    window->raise();
    window->activateWindow();
    return window;
}
