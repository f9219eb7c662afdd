/*
 * Keeps one icon in the desktop's tray through either of two routes: an item served on D-Bus, or
 * Qt's own tray icon when that item is not registered and no watcher runs. Changes in the item's
 * registration lead to a new choice of route, which creates or drops the fallback. Icon, tooltip
 * and menu are remembered here, so a fallback created later starts with the current state. Clicks
 * from both routes end in the same signal, with positions converted to logical pixels where the
 * host gave one.
 */
#include "platform/linux/TrayIcon.h"

#include "platform/linux/DBusMenu.h"
#include "platform/linux/SessionGlobalShortcut.h"
#include "platform/linux/StatusNotifierItem.h"

#include <QCursor>
#include <QDBusConnectionInterface>
#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {

// With the shortcut "Ctrl+Alt+U" the middle reads "open the panel with Ctrl+Alt+U, by starting";
// with an empty one the "with" part drops out and the sentence still holds.
QString howToOpen(const QString& why, const QString& shortcut) {
    return QStringLiteral("Meterwick: ") + why + QStringLiteral("; open the panel ") +
           (shortcut.isEmpty() ? QString()
                               : QStringLiteral("with ") + shortcut + QStringLiteral(", ")) +
           QStringLiteral(
               "by starting Meterwick again, or with dbus-send --session "
               "--type=signal / com.dalvorne.quorbit.openPanel");
}

}  // namespace

// The closing choose() may emit kindChanged before a caller can connect to it, so the first kind
// has to be read from kind().
TrayIcon::TrayIcon(QDBusConnection bus, Clock& clock, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // Built even without a bus, since setMenu() and the fallback use it unconditionally.
    contextMenu_ = std::make_unique<QMenu>();
    if (bus_.isConnected()) {
        statusNotifierItem_ =
            std::make_unique<StatusNotifierItem>(bus_, QStringLiteral("meterwick"), clock);
        statusNotifierItem_->setTitle(QStringLiteral("Meterwick"));
        dbusMenu_ = std::make_unique<DBusMenu>(bus_);
        // The item names a menu path only if the menu object is really on the bus; otherwise hosts
        // would be pointed at nothing.
        if (dbusMenu_->served()) {
            statusNotifierItem_->setMenuPath(DBusMenu::kObjectPath);
        }
        connect(dbusMenu_.get(), &DBusMenu::triggered, this, &TrayIcon::menuTriggered);
        // A position of (0, 0) counts as "not told" and is passed on as no position.
        auto click = [this](QPoint position) {
            emit activated(position.isNull()
                               ? std::nullopt
                               : std::optional<QPoint>(fromHostPixels(position, trustedPointer())));
        };
        connect(statusNotifierItem_.get(), &StatusNotifierItem::activated, this, click);
        connect(statusNotifierItem_.get(), &StatusNotifierItem::secondaryActivated, this, click);
        // Hosts that show no D-Bus menu ask the item to show one itself.
        connect(statusNotifierItem_.get(), &StatusNotifierItem::contextMenuRequested, this,
                &TrayIcon::showContextMenu);
        connect(statusNotifierItem_.get(), &StatusNotifierItem::scrolled, this,
                &TrayIcon::scrolled);
        connect(statusNotifierItem_.get(), &StatusNotifierItem::registeredChanged, this,
                &TrayIcon::choose);
        connect(statusNotifierItem_.get(), &StatusNotifierItem::refusedChanged, this,
                [this](bool refused) {
                    if (refused) {
                        emit itemRefused();
                    }
                });
    }
    choose();
}

// Defaulted here, where the types the header only declares are complete. Members go in reverse
// order, so the fallback is destroyed before the context menu it points to.
TrayIcon::~TrayIcon() = default;

QPoint TrayIcon::fromDevicePixels(QPoint device) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        // The corner stays unscaled and only the size grows by the ratio. For a 1280x720 screen at
        // (1920, 0) with ratio 2, this covers 2560x1440 from (1920, 0); the device point (2920,
        // 400) is (1000, 400) from the corner and comes out as (2420, 200).
        const QRect native(logical.topLeft(), logical.size() * ratio);
        if (native.contains(device)) {
            return logical.topLeft() + (device - logical.topLeft()) / ratio;
        }
    }
    // Off every screen: scaled as the primary screen would, and placement keeps it on one.
    const qreal ratio =
        screens.isEmpty() ? 1.0 : QGuiApplication::primaryScreen()->devicePixelRatio();
    return device / ratio;
}

// Say one screen at the origin has ratio 2, the pointer is at (900, 10) and the host sends (900,
// 10). Read as device pixels that is (450, 5); scaled by 2 it is (900, 10), an exact match; scaled
// by 3 it is (1350, 15). The second reading wins. On a tie the smaller scale stays, as the
// comparison is strict.
QPoint TrayIcon::fromHostPixels(QPoint raw, std::optional<QPoint> pointer) {
    QPoint nearest = fromDevicePixels(raw);
    if (!pointer) {
        return nearest;
    }
    // GTK scales by whole numbers, whatever scale this application has.
    for (int scale = 2; scale <= 3; ++scale) {
        const QPoint reading = fromDevicePixels(raw * scale);
        if ((reading - *pointer).manhattanLength() < (nearest - *pointer).manhattanLength()) {
            nearest = reading;
        }
    }
    return nearest;
}

std::optional<QPoint> TrayIcon::trustedPointer() {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        SessionGlobalShortcut::waylandSession(qEnvironmentVariable("XDG_SESSION_TYPE"),
                                              qEnvironmentVariable("WAYLAND_DISPLAY"))) {
        return std::nullopt;
    }
    return QCursor::pos();
}

void TrayIcon::setMenu(const TrayMenu& menu) {
    // An unchanged menu is left alone, so repeated calls neither resend entries nor rebuild
    // actions.
    if (menu == menu_) {
        return;
    }
    menu_ = menu;
    if (dbusMenu_) {
        dbusMenu_->setEntries(menu);
    }
    // Clearing deletes the old actions, which the menu owns, and their connections go with them.
    contextMenu_->clear();
    for (const TrayMenuEntry& entry : menu) {
        if (entry.kind == TrayMenuEntry::Kind::separator) {
            contextMenu_->addSeparator();
            continue;
        }
        // Plain text: an ampersand in a tool's name is no shortcut.
        QString text = entry.text;
        // Qt menus take a single ampersand as a mnemonic mark: "R&D" has to be given as "R&&D".
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = contextMenu_->addAction(text);
        action->setEnabled(entry.enabled);
        if (entry.kind == TrayMenuEntry::Kind::checkable) {
            action->setCheckable(true);
            action->setChecked(entry.checked);
        }
        // Copied, because the lambda outlives the entry in the caller's list.
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { emit menuTriggered(id); });
    }
}

void TrayIcon::showContextMenu(QPoint raw) {
    const std::optional<QPoint> position =
        raw.isNull() ? std::nullopt : std::optional<QPoint>(fromHostPixels(raw, trustedPointer()));
    // With no rows to show, the menu click opens the panel like any other click.
    if (menu_.isEmpty()) {
        emit activated(position);
        return;
    }
    contextMenu_->popup(position.value_or(QCursor::pos()));
}

// Asks the bus daemon and waits for its answer; a failed call reads as false.
bool TrayIcon::watcherRunning() const {
    return bus_.isConnected() && bus_.interface() &&
           bus_.interface()->isServiceRegistered(StatusNotifierItem::kWatcherService).value();
}

// Kind none is not final while a watcher runs: a served item that was not refused may still be
// registered. Once it is refused, this turns false.
bool TrayIcon::trayAvailable() const {
    return kind_ != Kind::none ||
           (watcherRunning() && statusNotifierItem_ && statusNotifierItem_->served() &&
            !statusNotifierItem_->refused());
}

QString TrayIcon::noTrayMessage(const QString& shortcut) {
    return howToOpen(QStringLiteral("no tray found (no StatusNotifierWatcher, no XEmbed tray)"),
                     shortcut);
}

QString TrayIcon::itemNotKeptMessage(const QString& shortcut) {
    return howToOpen(
        QStringLiteral("the tray does not keep its item (the StatusNotifierWatcher refused or "
                       "dropped it)"),
        shortcut);
}

// Run at construction and again whenever the item's registration changes. A registered item wins;
// the fallback is put in place or removed even if the kind stays the same.
void TrayIcon::choose() {
    Kind kind = Kind::none;
    if (statusNotifierItem_ && statusNotifierItem_->registered()) {
        kind = Kind::statusNotifier;
    } else {
        // While a watcher runs, our own item is about to be taken (or offered again); Qt's tray
        // would only register a second item there.
        if (!watcherRunning() && QSystemTrayIcon::isSystemTrayAvailable()) {
            kind = Kind::systemTray;
        }
    }
    showFallback(kind == Kind::systemTray);
    if (kind != kind_) {
        // Stored before the signal, so a listener that calls kind() sees the new value.
        kind_ = kind;
        emit kindChanged(kind);
    }
}

// Can be called repeatedly with the same value: an existing fallback is kept, not recreated.
void TrayIcon::showFallback(bool show) {
    if (!show) {
        fallback_.reset();
        return;
    }
    if (fallback_) {
        return;
    }
    fallback_ = std::make_unique<QSystemTrayIcon>();
    // The tray icon does not take ownership of the menu.
    fallback_->setContextMenu(contextMenu_.get());
    connect(fallback_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // The other button opens the menu.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick) {
                    const std::optional<QRect> where = geometry();
                    emit activated(where ? std::optional<QPoint>(where->center()) : std::nullopt);
                }
            });
    // The setters reach the fallback only once it exists, so the remembered state is replayed
    // here, before the icon is shown.
    setIcon(images_);
    setToolTip(toolTipTitle_, toolTipDescription_);
    fallback_->show();
}

void TrayIcon::setIcon(const QList<QImage>& images) {
    images_ = images;
    if (statusNotifierItem_) {
        // Copies of an image share a cache key and a changed image gets a new one, so the ordered
        // list of keys identifies the picture in all its sizes.
        QList<qint64> key;
        for (const QImage& image : images) {
            key.append(image.cacheKey());
        }
        SniPixmapList* pixmaps = pixmaps_.object(key);
        if (!pixmaps) {
            pixmaps = new SniPixmapList;
            for (const QImage& image : images) {
                pixmaps->append(SniPixmap::fromImage(image));
            }
            // The cache now owns the list. Each entry costs 1 of 16, so inserting may evict older
            // lists but not this one, and the pointer stays valid below.
            pixmaps_.insert(key, pixmaps);
        }
        statusNotifierItem_->setIcon(*pixmaps);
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
    // Kept for a fallback that may be created later.
    toolTipTitle_ = title;
    toolTipDescription_ = description;
    if (statusNotifierItem_) {
        statusNotifierItem_->setToolTip(title, description);
    }
    if (fallback_) {
        // Qt's tray icon has a single text, so the description goes on a second line.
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
    // An empty rectangle means the tray did not tell where the icon is.
    if (fallback_ && !fallback_->geometry().isEmpty()) {
        return fallback_->geometry();
    }
    return std::nullopt;
}
