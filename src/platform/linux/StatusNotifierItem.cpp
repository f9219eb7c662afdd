#include "platform/linux/StatusNotifierItem.h"

#include "platform/Clock.h"
#include "platform/linux/StatusNotifierItemAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <algorithm>
#include <atomic>

namespace {

QString nextServiceName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, const QString& id, Clock& clock,
                                       QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      clock_(clock),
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
                // nothing of us until we offer the item again, and owes us its own chances.
                ++watcherEpoch_;
                reoffers_ = 0;
                setOffer(Offer::none);
                if (!newOwner.isEmpty()) {
                    offerToWatcher();
                }
            });
    // Connected by the watcher's name, QtDBus delivers only what its current owner sends: any
    // program may send the same signals from the same path, also straight to us.
    bus_.connect(kWatcherService, kWatcherPath, kWatcherService,
                 QStringLiteral("StatusNotifierItemUnregistered"), this,
                 SLOT(onItemUnregistered(QString)));
    bus_.connect(kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("PropertiesChanged"), this,
                 SLOT(onWatcherPropertiesChanged(QString, QVariantMap, QStringList)));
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
    QDBusMessage call =
        QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherService,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    setOffer(Offer::waiting);
    listedUs_ = false;
    // Asynchronous: the watcher may be slow, and the launch must not wait for it.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, epoch = watcherEpoch_](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (epoch != watcherEpoch_) {
                    return;
                }
                const QDBusMessage reply = finished->reply();
                if (reply.type() != QDBusMessage::ReplyMessage) {
                    // No watcher yet is no refusal: the one that comes is offered the item.
                    const bool absent =
                        reply.errorName() == QDBusError::errorString(QDBusError::ServiceUnknown);
                    setOffer(absent ? Offer::none : Offer::refused);
                } else if (offer_ == Offer::droppedBeforeAnswer) {
                    offerAgainLater();
                } else {
                    setOffer(Offer::registered);
                }
            });
}

void StatusNotifierItem::onItemUnregistered(const QString& item) {
    if (namesUs(item)) {
        watcherSaysGone();
    }
}

void StatusNotifierItem::onWatcherPropertiesChanged(const QString& interface,
                                                    const QVariantMap& changed,
                                                    const QStringList&) {
    const auto list = changed.constFind(QStringLiteral("RegisteredStatusNotifierItems"));
    if (interface != kWatcherService || list == changed.constEnd() ||
        list->metaType() != QMetaType::fromType<QStringList>()) {
        return;
    }
    const QStringList items = list->toStringList();
    if (std::any_of(items.begin(), items.end(),
                    [this](const QString& item) { return namesUs(item); })) {
        listedUs_ = true;
    } else if (listedUs_) {
        watcherSaysGone();
    }
}

void StatusNotifierItem::watcherSaysGone() {
    listedUs_ = false;
    if (offer_ == Offer::waiting) {
        setOffer(Offer::droppedBeforeAnswer);
    } else if (offer_ == Offer::registered) {
        offerAgainLater();
    }
}

void StatusNotifierItem::offerAgainLater() {
    if (reoffers_ == kReoffers) {
        setOffer(Offer::refused);
        return;
    }
    ++reoffers_;
    setOffer(Offer::reofferPlanned);
    clock_.callAfter(kReofferDelaySeconds, this, [this, epoch = watcherEpoch_] {
        if (epoch == watcherEpoch_ && offer_ == Offer::reofferPlanned) {
            offerToWatcher();
        }
    });
}

bool StatusNotifierItem::namesUs(const QString& entry) const {
    return entry == serviceName_ || entry == serviceName_ + kObjectPath;
}

void StatusNotifierItem::setOffer(Offer offer) {
    const bool wasRegistered = registered();
    const bool wasRefused = refused();
    offer_ = offer;
    if (registered() != wasRegistered) {
        emit registeredChanged(registered());
    }
    if (refused() != wasRefused) {
        emit refusedChanged(refused());
    }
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
