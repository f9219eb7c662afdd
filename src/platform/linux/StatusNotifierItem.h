#pragma once

#include "platform/linux/StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Clock;
class StatusNotifierItemAdaptor;

// A tray item served by the application itself on the session bus (org.kde.StatusNotifierItem
// at /StatusNotifierItem under a name of its own), offered to the tray through
// org.kde.StatusNotifierWatcher. Serving it ourselves, rather than through QSystemTrayIcon,
// gives us the host's Scroll calls. Trays often start after the application (autostart), so the
// item keeps watching for a watcher and offers itself again to every new one.
//
// A watcher may also drop the item soon after accepting it (GNOME Shell's AppIndicator extension
// does when it reads the item while the shell is busy); offered again, it is kept. So while the
// watcher runs and says the item is gone, the item offers itself again, a few times at most;
// past that, or when the watcher refuses an offer, the item counts as refused until another
// watcher takes over. Only the watcher's own word counts: what its current owner says, naming
// this item.
class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    static inline const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
    static inline const QString kObjectPath = QStringLiteral("/StatusNotifierItem");
    // How often one watcher's drop is answered with a new offer, and how long after the drop.
    static constexpr int kReoffers = 3;
    static constexpr double kReofferDelaySeconds = 2;

    StatusNotifierItem(QDBusConnection bus, const QString& id, Clock& clock,
                       QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // The item is on the bus (false without a session bus).
    bool served() const { return served_; }
    // A watcher has accepted the item; it shows in a tray.
    bool registered() const { return offer_ == Offer::registered; }
    // The running watcher refused the item, or kept dropping it: it won't show in that tray.
    bool refused() const { return offer_ == Offer::refused; }
    // The bus name the item is served under.
    const QString& serviceName() const { return serviceName_; }

    void setTitle(const QString& title);
    // The same picture in several sizes; the host picks the one that fits. Pixmaps equal to the
    // ones shown change nothing and tell the host nothing.
    void setIcon(const SniPixmapList& pixmaps);
    void setToolTip(const QString& title, const QString& description);
    // Text shown beside the icon by hosts that show text (the XAyatanaLabel of GNOME Shell's
    // AppIndicator extension and the Ayatana hosts); `guide` is the widest text expected, so
    // the host can keep the width steady.
    void setLabel(const QString& label, const QString& guide);
    // The object path of the item's com.canonical.dbusmenu menu on the same connection; empty
    // for none.
    void setMenuPath(const QString& path) { menuPath_ = path; }
    const QString& menuPath() const { return menuPath_; }

    // What the host reads.
    const QString& id() const { return id_; }
    const QString& title() const { return title_; }
    const SniPixmapList& iconPixmaps() const { return pixmaps_; }
    SniToolTip toolTip() const;
    const QString& label() const { return label_; }
    const QString& labelGuide() const { return labelGuide_; }

    // Calls from the host (through the adaptor).
    void hostActivate(int x, int y);
    void hostSecondaryActivate(int x, int y);
    void hostContextMenu(int x, int y);
    void hostScroll(int delta, const QString& orientation);

signals:
    void registeredChanged(bool registered);
    void refusedChanged(bool refused);
    // A primary click; the position is the host's (screen coordinates in device pixels, 0,0 when
    // it has none).
    void activated(QPoint position);
    void secondaryActivated(QPoint position);
    void contextMenuRequested(QPoint position);
    // One wheel or touchpad step over the item, in the host's units; positive is up or left.
    void scrolled(int delta, Qt::Orientation orientation);

private slots:
    void onItemUnregistered(const QString& item);
    void onWatcherPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);

private:
    // Where the item stands with the running watcher. An offer may be dropped before the
    // watcher answers it: the answer then counts for nothing.
    enum class Offer { none, waiting, droppedBeforeAnswer, registered, reofferPlanned, refused };

    void offerToWatcher();
    void watcherSaysGone();
    // A new offer after a drop, while the running watcher still has chances left.
    void offerAgainLater();
    void setOffer(Offer offer);
    // Whether a watcher's entry is this item: its bus name alone (GNOME Shell), or followed by
    // its object path (KDE, xfce4-panel).
    bool namesUs(const QString& entry) const;

    QDBusConnection bus_;
    Clock& clock_;
    QString id_;
    QString serviceName_;
    QString title_;
    SniPixmapList pixmaps_;
    QString toolTipTitle_;
    QString toolTipDescription_;
    QString label_;
    QString labelGuide_;
    QString menuPath_;
    StatusNotifierItemAdaptor* adaptor_ = nullptr;
    QDBusServiceWatcher watcher_;
    bool served_ = false;
    Offer offer_ = Offer::none;
    // Counts the watchers seen: an answer or a planned offer meant for an earlier one is dropped.
    quint64 watcherEpoch_ = 0;
    // New offers made to the running watcher after it dropped the item.
    int reoffers_ = 0;
    // The watcher's announced list has named the item since it was last offered: only then does
    // a list without it say it is gone (another watcher may name items in a form we don't know).
    bool listedUs_ = false;
};
