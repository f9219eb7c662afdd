#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>

class QSystemTrayIcon;
class StatusNotifierItem;

// The application's place in the desktop's tray. It prefers a StatusNotifierItem of its own
// (clicks, scrolling); where no StatusNotifierWatcher runs but an older tray does, it falls back
// to QSystemTrayIcon (clicks only); with neither it shows nothing and the application stays
// usable through its D-Bus signals. A watcher that appears later takes over from the fallback.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    enum class Kind { none, statusNotifier, systemTray };

    explicit TrayIcon(QDBusConnection bus, QObject* parent = nullptr);
    ~TrayIcon() override;

    Kind kind() const { return kind_; }
    // The item served on the bus (absent without a session bus).
    const StatusNotifierItem* statusNotifierItem() const { return statusNotifierItem_.get(); }

    // The same picture in several sizes.
    void setIcon(const QList<QImage>& images);
    void setToolTip(const QString& title, const QString& description);
    // Words beside the icon, where the tray shows them (only StatusNotifierItem hosts do).
    void setLabel(const QString& label, const QString& guide);

    // The line printed when the desktop has no tray at all.
    static QString noTrayMessage();

    // Where the tray shows the icon on screen, when the tray says so (only the fallback does).
    std::optional<QRect> geometry() const;

signals:
    // A click of any button (trays differ in which one they pass on, and a right-click that
    // did nothing would leave the user stuck); `position` is where the tray says it happened,
    // when it says so.
    void activated(std::optional<QPoint> position);
    // One scroll step over the icon, in the tray's units; positive is up.
    void scrolled(int delta, Qt::Orientation orientation);
    void kindChanged(Kind kind);

private:
    void choose();
    void showFallback(bool show);

    QDBusConnection bus_;
    std::unique_ptr<StatusNotifierItem> statusNotifierItem_;
    std::unique_ptr<QSystemTrayIcon> fallback_;
    QList<QImage> images_;
    QString toolTipTitle_;
    QString toolTipDescription_;
    Kind kind_ = Kind::none;
};
