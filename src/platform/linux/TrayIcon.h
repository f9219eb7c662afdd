#pragma once

#include "platform/linux/StatusNotifierTypes.h"
#include "platform/linux/TrayMenuEntry.h"

#include <QCache>
#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>

class Clock;
class DBusMenu;
class QMenu;
class QSystemTrayIcon;
class StatusNotifierItem;

// The application's place in the desktop's tray. It prefers a StatusNotifierItem of its own
// (clicks, scrolling, a D-Bus menu); where no StatusNotifierWatcher runs but an older tray does,
// it falls back to QSystemTrayIcon (clicks and a context menu); with neither it shows nothing and
// the application stays usable through its D-Bus signals. A watcher that appears later takes
// over from the fallback. A watcher that won't keep the item counts as no tray.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    enum class Kind { none, statusNotifier, systemTray };

    // `clock` spaces the item's new offers to a watcher that dropped it.
    TrayIcon(QDBusConnection bus, Clock& clock, QObject* parent = nullptr);
    ~TrayIcon() override;

    Kind kind() const { return kind_; }
    // The item served on the bus (absent without a session bus), and its menu.
    const StatusNotifierItem* statusNotifierItem() const { return statusNotifierItem_.get(); }
    const DBusMenu* dbusMenu() const { return dbusMenu_.get(); }
    // The menu shown by the fallback and where a host asks the item to show its own.
    QMenu* contextMenu() const { return contextMenu_.get(); }

    // The same picture in several sizes. The item's pixmap data of the last few pictures is
    // kept: a blink's frames come back every cycle.
    void setIcon(const QList<QImage>& images);
    void setToolTip(const QString& title, const QString& description);
    // Words beside the icon, where the tray shows them (only StatusNotifierItem hosts do).
    void setLabel(const QString& label, const QString& guide);

    // The rows of the menu the other mouse button opens; a row chosen comes back as
    // menuTriggered(id).
    void setMenu(const TrayMenu& menu);
    const TrayMenu& menu() const { return menu_; }

    // Whether a StatusNotifierWatcher runs on the bus (our item may not be taken yet).
    bool watcherRunning() const;
    // Whether the item shows in a tray, or a running watcher may still take it: false where no
    // tray runs, or where the one that runs refused the item or kept dropping it.
    bool trayAvailable() const;

    // The line for the log when the desktop has no tray at all: how the panel opens instead,
    // with `shortcut` ("Ctrl+Alt+U") when one is bound.
    static QString noTrayMessage(const QString& shortcut);
    // The same, where the desktop's tray runs but won't keep the item.
    static QString itemNotKeptMessage(const QString& shortcut);

    // A point in the device pixels of the screens (as tray hosts give them) in the logical
    // pixels widgets are placed in: the screen that holds it scales it about its own corner.
    static QPoint fromDevicePixels(QPoint device);
    // The point a host names in a click, in logical pixels. Hosts differ in the unit: KDE sends
    // device pixels, xfce4-panel scaled by GTK (GDK_SCALE=2) sends GTK's logical pixels, whatever
    // this application's own scale, and the call can't tell which. With the `pointer` known (it
    // is on the item when a click arrives), of the point read as device pixels or as pixels of a
    // toolkit scaled by 2 or 3, the reading nearest to it wins; without it the point is taken as
    // device pixels.
    static QPoint fromHostPixels(QPoint raw, std::optional<QPoint> pointer);
    // Where the pointer is, where the application can trust it to be on the tray: on X11, not
    // under a Wayland compositor (whose own panels Xwayland never sees the pointer over).
    static std::optional<QPoint> trustedPointer();

    // Where the tray shows the icon on screen, when the tray says so (only the fallback does).
    std::optional<QRect> geometry() const;

signals:
    // A click that opens the panel (any button but the one for the menu: trays differ in which
    // ones they pass on); `position` is where the tray says it happened, in logical pixels,
    // when it says so.
    void activated(std::optional<QPoint> position);
    // A row of the menu was chosen.
    void menuTriggered(int id);
    // One scroll step over the icon, in the tray's units; positive is up.
    void scrolled(int delta, Qt::Orientation orientation);
    void kindChanged(Kind kind);
    // The running watcher refused the item or kept dropping it; the item stays out of the tray
    // until another watcher takes over.
    void itemRefused();

private:
    void choose();
    void showFallback(bool show);
    void showContextMenu(QPoint raw);

    QDBusConnection bus_;
    std::unique_ptr<StatusNotifierItem> statusNotifierItem_;
    std::unique_ptr<DBusMenu> dbusMenu_;
    std::unique_ptr<QMenu> contextMenu_;
    std::unique_ptr<QSystemTrayIcon> fallback_;
    TrayMenu menu_;
    QList<QImage> images_;
    // Keyed by the images' cache keys, which stay while the pictures are the same objects.
    QCache<QList<qint64>, SniPixmapList> pixmaps_{16};
    QString toolTipTitle_;
    QString toolTipDescription_;
    Kind kind_ = Kind::none;
};
