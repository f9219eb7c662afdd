#include "ui/settings/SettingsWindow.h"

#include "store/UsageStore.h"
#include "ui/settings/SettingsView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

SettingsWindow::SettingsWindow(UsageStore& store, const SettingsServices& services)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Meterwick Settings"));
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SettingsView(store, services, this);
    view_->setObjectName(QStringLiteral("settingsView"));
    layout->addWidget(view_);
    // The content reads the store: it must not outlive it.
    connect(&store, &QObject::destroyed, this, &QObject::deleteLater);
}

int SettingsWindow::fittedHeight(const QRect& available) const {
    return std::clamp(available.height() - kFrameRoom - kEdgeRoom,
                      view_->minimumSizeHint().height(), kHeight);
}

void SettingsWindow::fitTo(const QRect& available) {
    setFixedSize(kWidth, fittedHeight(available));
    // The window with room for its title bar and edge in the middle of the free area. A
    // window's position is that of its frame: the desktop puts the title bar there and the
    // window under it.
    QRect frame(QPoint(), QSize(width(), kFrameRoom + height() + kEdgeRoom));
    frame.moveCenter(available.center());
    move(frame.left(), std::max(frame.top(), available.top()));
}

QWidget* showSettings(UsageStore& store, const SettingsServices& services) {
    static QPointer<SettingsWindow> window;
    if (!window) {
        window = new SettingsWindow(store, services);
        const QScreen* screen = QGuiApplication::primaryScreen();
        window->fitTo(screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800));
    }
    window->show();
    window->showNormal();
    window->raise();
    window->activateWindow();
    return window;
}
