#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

// Tells when the X server takes the keyboard focus off a window that it gave the focus to: what
// "the user went elsewhere" means. Qt's own activation is not enough for it: when one of our
// windows loses the focus, Qt waits a moment for it to come back, and if a window shown in that
// moment is activated through Qt's own request (before the server has moved the focus) the end
// of the wait deactivates the new window, whose focus then arrives a moment later.
class X11FocusWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // A watch of `window`, or none where there is no X server.
    static std::unique_ptr<X11FocusWatch> attach(QWidget& window);
    ~X11FocusWatch() override;

    // Forgets the focus the window had: call before showing it again, so that the loss of an
    // earlier showing, still on its way, is not taken for this one's.
    void reset() {
        hadFocus_ = false;
        grabbedAway_ = false;
        rootGrab_.stop();
    }
    // Whether another window holds the keyboard with a grab now, while the server's focus
    // stays on this one (GNOME Shell's overview, a desktop's menu).
    bool isGrabbedAway() const { return grabbedAway_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The focus went from the window to another one, or another program took the keyboard with
    // a grab and kept it: on a window of its own, or on the root window past the keys that
    // started it (never a global shortcut's while its key is held, which gives it back then).
    void lost();

private:
    explicit X11FocusWatch(QWidget& window);
    // While a grab on the root window holds the keyboard: whether it outlasts every key.
    void checkRootGrab();
    void grabbedAway();

    QPointer<QWidget> window_;
    bool hadFocus_ = false;
    bool grabbedAway_ = false;
    QTimer rootGrab_;
    // No key was held at the last look at a grab on the root window.
    bool keysReleased_ = false;
};
