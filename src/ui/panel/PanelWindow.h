#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <memory>
#include <optional>

class MenuContent;
class PanelLabel;
class ShellOverviewWatch;
class X11FocusWatch;
class X11PressWatch;
class QScreen;

// The panel: a frameless window that opens next to the tray icon (or where the pointer is, or
// in the screen's corner) and closes as soon as it loses the focus, on a press outside it that
// the desktop tells of, when GNOME Shell's overview opens, or on Escape, like a popover.
// Its height follows its content up to a cap taken from the screen it opens on; when the content
// changes while it is open it keeps the edge nearest the tray where it was.
class PanelWindow : public QWidget {
    Q_OBJECT
public:
    explicit PanelWindow(QWidget* parent = nullptr);
    ~PanelWindow() override;

    // The panel's root view; the panel takes it over and takes its size.
    void setContent(MenuContent* content);
    MenuContent* content() const { return content_; }

    // Shows the panel near `anchor` (a point on screen in logical pixels, such as the tray
    // icon), on the screen that holds it, or, when there is none, in the corner of the screen
    // under the pointer by the bar the desktop keeps there (PanelPlace), and gives it the focus.
    // It is placed before it is first shown, so the window manager never puts it elsewhere, and
    // it has no taskbar or pager entry. Open, it closes when the focus goes elsewhere, on a
    // press of a pointer button outside it that the X server tells of (on GNOME on Wayland it
    // tells of none on the shell's own wallpaper and bar), when GNOME Shell's overview opens,
    // or on Escape.
    void showNear(std::optional<QPoint> anchor);
    // Shows the panel as a normal window (a frame, a taskbar entry, staying open without the
    // focus), for a desktop without a tray, with `howToReopen` under the content; the window
    // manager places it as any new window, inside the work area, frame and all. The next
    // showNear makes it a popup again.
    void showAsWindow(const QString& howToReopen);
    bool isWindowMode() const { return windowMode_; }
    // The line under the content while the panel is a window; empty as a popup.
    QString howToReopen() const;
    // Changes that line, as the way to reopen the panel changes while the window is open.
    void setHowToReopen(const QString& howToReopen);
    bool isShown() const { return isVisible(); }

    // Wayland lets no client place its own window: where an X server is at hand too, and the
    // user chose no platform, Qt is asked for X11. The choice is "-platform xcb" added to the
    // program's `arguments` for the application object, never the environment, which every
    // program we start (the browser, xdg-open, Antigravity) would inherit.
    static QList<QByteArray> preferPlaceableWindows(QList<QByteArray> arguments);

signals:
    // The panel closed because the user went elsewhere: by a press outside it at `press` (logical
    // pixels), or by moving the focus.
    void dismissed(std::optional<QPoint> press);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Switches between popup and window, on a native window made anew for the new kind.
    void setWindowMode(bool windowMode);
    void applyCap();
    void place(std::optional<QPoint> anchor);
    void keepPlace();
    // Closes the popup unless the focus it lost is back by the next turn of the event loop.
    void dismissUnlessRefocused();
    // Closes the popup because the user went elsewhere (by a press at `press`).
    void dismiss(std::optional<QPoint> press = std::nullopt);

    MenuContent* content_ = nullptr;
    QWidget* noteBox_ = nullptr;
    PanelLabel* note_ = nullptr;
    QPointer<QScreen> screen_;
    bool wasActive_ = false;
    // On X11, where the popup closes once the server takes the focus off it, or on a press
    // outside it (some window managers leave the focus where it was on a click on the desktop).
    std::unique_ptr<X11FocusWatch> focusWatch_;
    std::unique_ptr<X11PressWatch> pressWatch_;
    // GNOME Shell's overview, opened while the panel is, closes it.
    std::unique_ptr<ShellOverviewWatch> overviewWatch_;
    // Counts the openings, so that a closing judged for one never closes the next.
    int openings_ = 0;
    bool windowMode_ = false;
    // Opened above the tray: its bottom edge stays put when the height changes.
    bool keepsBottom_ = false;
    int bottom_ = 0;
    // Where the open panel belongs.
    QPoint placed_;
};
