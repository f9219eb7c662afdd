#include "platform/linux/TrayIcon.h"

#include "platform/linux/StatusNotifierItem.h"

#include <QDBusConnectionInterface>
#include <QDebug>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (bus_.isConnected()) {
        statusNotifierItem_ =
            std::make_unique<StatusNotifierItem>(bus_, QStringLiteral("meterwick"));
        statusNotifierItem_->setTitle(QStringLiteral("Meterwick"));
        auto click = [this](QPoint position) {
            emit activated(position.isNull() ? std::nullopt : std::optional<QPoint>(position));
        };
        connect(statusNotifierItem_.get(), &StatusNotifierItem::activated, this, click);
        connect(statusNotifierItem_.get(), &StatusNotifierItem::secondaryActivated, this, click);
        connect(statusNotifierItem_.get(), &StatusNotifierItem::contextMenuRequested, this, click);
        connect(statusNotifierItem_.get(), &StatusNotifierItem::scrolled, this,
                &TrayIcon::scrolled);
        connect(statusNotifierItem_.get(), &StatusNotifierItem::registeredChanged, this,
                &TrayIcon::choose);
    }
    choose();
    const bool watcherRunning =
        bus_.isConnected() && bus_.interface() &&
        bus_.interface()->isServiceRegistered(StatusNotifierItem::kWatcherService).value();
    if (kind_ == Kind::none && !watcherRunning) {
        qInfo().noquote() << noTrayMessage();
    }
}

TrayIcon::~TrayIcon() = default;

QString TrayIcon::noTrayMessage() {
    return QStringLiteral(
        "Meterwick: no tray found (no StatusNotifierWatcher, no XEmbed tray); open the panel with "
        "dbus-send --session --type=signal / com.dalvorne.quorbit.openPanel");
}

void TrayIcon::choose() {
    Kind kind = Kind::none;
    if (statusNotifierItem_ && statusNotifierItem_->registered()) {
        kind = Kind::statusNotifier;
    } else {
        // While a watcher runs, our own item is about to be taken (or offered again); Qt's tray
        // would only register a second item there.
        const bool watcherRunning =
            bus_.isConnected() && bus_.interface() &&
            bus_.interface()->isServiceRegistered(StatusNotifierItem::kWatcherService).value();
        if (!watcherRunning && QSystemTrayIcon::isSystemTrayAvailable()) {
            kind = Kind::systemTray;
        }
    }
    showFallback(kind == Kind::systemTray);
    if (kind != kind_) {
        kind_ = kind;
        emit kindChanged(kind);
    }
}

void TrayIcon::showFallback(bool show) {
    if (!show) {
        fallback_.reset();
        return;
    }
    if (fallback_) {
        return;
    }
    fallback_ = std::make_unique<QSystemTrayIcon>();
    connect(fallback_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context ||
                    reason == QSystemTrayIcon::MiddleClick) {
                    const std::optional<QRect> where = geometry();
                    emit activated(where ? std::optional<QPoint>(where->center()) : std::nullopt);
                }
            });
    setIcon(images_);
    setToolTip(toolTipTitle_, toolTipDescription_);
    fallback_->show();
}

void TrayIcon::setIcon(const QList<QImage>& images) {
    images_ = images;
    if (statusNotifierItem_) {
        SniPixmapList pixmaps;
        for (const QImage& image : images) {
            pixmaps.append(SniPixmap::fromImage(image));
        }
        statusNotifierItem_->setIcon(pixmaps);
    }
    if (fallback_) {
        QIcon icon;
        for (const QImage& image : images) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
        fallback_->setIcon(icon);
    }
}

void TrayIcon::setToolTip(const QString& title, const QString& description) {
    toolTipTitle_ = title;
    toolTipDescription_ = description;
    if (statusNotifierItem_) {
        statusNotifierItem_->setToolTip(title, description);
    }
    if (fallback_) {
        fallback_->setToolTip(description.isEmpty() ? title
                                                    : title + QLatin1Char('\n') + description);
    }
}

void TrayIcon::setLabel(const QString& label, const QString& guide) {
    if (statusNotifierItem_) {
        statusNotifierItem_->setLabel(label, guide);
    }
}

std::optional<QRect> TrayIcon::geometry() const {
    if (fallback_ && !fallback_->geometry().isEmpty()) {
        return fallback_->geometry();
    }
    return std::nullopt;
}
