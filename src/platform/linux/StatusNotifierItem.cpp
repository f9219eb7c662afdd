#include "platform/linux/StatusNotifierItem.h"

#include "platform/linux/StatusNotifierItemAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <atomic>

namespace {

QString nextServiceName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, const QString& id, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      id_(id),
      serviceName_(nextServiceName()),
      title_(id),
      watcher_(kWatcherService, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    registerStatusNotifierTypes();
    adaptor_ = new StatusNotifierItemAdaptor(this);
    if (!bus_.isConnected()) {
        return;
    }
    served_ = bus_.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors) &&
              bus_.registerService(serviceName_);
    if (!served_) {
        return;
    }
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // A watcher that goes away takes our registration with it; a new one knows
                // nothing of us until we offer the item again.
                setRegistered(false);
                if (!newOwner.isEmpty()) {
                    offerToWatcher();
                }
            });
    offerToWatcher();
}

StatusNotifierItem::~StatusNotifierItem() {
    if (bus_.isConnected()) {
        // The watcher sees the name go and takes the item out of the tray.
        bus_.unregisterService(serviceName_);
        bus_.unregisterObject(kObjectPath);
    }
}

void StatusNotifierItem::offerToWatcher() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kWatcherService, QStringLiteral("/StatusNotifierWatcher"), kWatcherService,
        QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    // Asynchronous: the watcher may be slow, and the launch must not wait for it.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                setRegistered(finished->reply().type() == QDBusMessage::ReplyMessage);
                finished->deleteLater();
            });
}

void StatusNotifierItem::setRegistered(bool registered) {
    if (registered_ == registered) {
        return;
    }
    registered_ = registered;
    emit registeredChanged(registered);
}

void StatusNotifierItem::setTitle(const QString& title) {
    if (title_ == title) {
        return;
    }
    title_ = title;
    emit adaptor_->NewTitle();
}

void StatusNotifierItem::setIcon(const SniPixmapList& pixmaps) {
    // Hosts fetch every pixmap again and redraw on each NewIcon: the same picture sends none.
    if (pixmaps == pixmaps_) {
        return;
    }
    pixmaps_ = pixmaps;
    emit adaptor_->NewIcon();
}

void StatusNotifierItem::setToolTip(const QString& title, const QString& description) {
    if (toolTipTitle_ == title && toolTipDescription_ == description) {
        return;
    }
    toolTipTitle_ = title;
    toolTipDescription_ = description;
    emit adaptor_->NewToolTip();
}

void StatusNotifierItem::setLabel(const QString& label, const QString& guide) {
    if (label_ == label && labelGuide_ == guide) {
        return;
    }
    label_ = label;
    labelGuide_ = guide;
    emit adaptor_->XAyatanaNewLabel(label, guide);
}

SniToolTip StatusNotifierItem::toolTip() const {
    return {QString(), {}, toolTipTitle_, toolTipDescription_};
}

void StatusNotifierItem::hostActivate(int x, int y) {
    emit activated(QPoint(x, y));
}

void StatusNotifierItem::hostSecondaryActivate(int x, int y) {
    emit secondaryActivated(QPoint(x, y));
}

void StatusNotifierItem::hostContextMenu(int x, int y) {
    emit contextMenuRequested(QPoint(x, y));
}

void StatusNotifierItem::hostScroll(int delta, const QString& orientation) {
    // Hosts differ in the letter case of the orientation.
    const bool horizontal =
        orientation.compare(QLatin1String("horizontal"), Qt::CaseInsensitive) == 0;
    emit scrolled(delta, horizontal ? Qt::Horizontal : Qt::Vertical);
}
