#include "platform/linux/X11FocusWatch.h"

#include <QtGui/qguiapplication_platform.h>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

xcb_connection_t* connection() {
    // The offscreen platform offers the interface too, without a connection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// How often a grab on the root window is looked at while it holds the keyboard: a shortcut's
// lasts as long as its key is held.
constexpr int kRootGrabCheckMs = 100;

}  // namespace

std::unique_ptr<X11FocusWatch> X11FocusWatch::attach(QWidget& window) {
    if (!connection()) {
        return nullptr;
    }
    return std::unique_ptr<X11FocusWatch>(new X11FocusWatch(window));
}

X11FocusWatch::X11FocusWatch(QWidget& window) : window_(&window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    rootGrab_.setInterval(kRootGrabCheckMs);
    connect(&rootGrab_, &QTimer::timeout, this, &X11FocusWatch::checkRootGrab);
}

X11FocusWatch::~X11FocusWatch() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
    }
}

bool X11FocusWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !window_ ||
        !window_->testAttribute(Qt::WA_WState_Created)) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int type = event->response_type & ~0x80;
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT) {
        return false;
    }
    const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
    // As Qt does: the pointer's own focus is not the focus moving; nor is a move into a window
    // inside this one.
    if (focus->event != xcb_window_t(window_->winId()) ||
        focus->detail == XCB_NOTIFY_DETAIL_POINTER || focus->detail == XCB_NOTIFY_DETAIL_INFERIOR) {
        return false;
    }
    if (focus->mode == XCB_NOTIFY_MODE_GRAB) {
        // The server's focus stays here through a grab, and Qt ignores it. One on another
        // program's window is a shell or a desktop taking the keyboard until it is done (GNOME
        // Shell's overview opened with the Super key shows nothing else). One on the root window
        // is told as a move to an ancestor: a global shortcut's key, held for a moment, or a
        // shell that keeps the keyboard after the shortcut that opened it (the overview opened
        // with Super+A).
        if (type == XCB_FOCUS_OUT && hadFocus_) {
            if (focus->detail == XCB_NOTIFY_DETAIL_ANCESTOR) {
                keysReleased_ = false;
                rootGrab_.start();
            } else {
                grabbedAway();
            }
        }
        return false;
    }
    if (type == XCB_FOCUS_IN) {
        hadFocus_ = true;
        grabbedAway_ = false;
        rootGrab_.stop();
    } else if (hadFocus_) {
        hadFocus_ = false;
        rootGrab_.stop();
        emit lost();
    }
    return false;
}

void X11FocusWatch::grabbedAway() {
    rootGrab_.stop();
    grabbedAway_ = true;
    emit lost();
}

void X11FocusWatch::checkRootGrab() {
    xcb_connection_t* x = connection();
    if (!x || !window_ || !window_->isVisible() || !hadFocus_) {
        rootGrab_.stop();
        return;
    }
    const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keys(
        xcb_query_keymap_reply(x, xcb_query_keymap(x), nullptr), &std::free);
    if (!keys) {
        return;
    }
    const bool held = std::any_of(std::begin(keys->keys), std::end(keys->keys),
                                  [](uint8_t bits) { return bits != 0; });
    // A shortcut's grab ends with its key, and the end is on its way to us before the answer
    // that says no key is held: had it ended, it would have been read by the next look.
    if (held) {
        keysReleased_ = false;
    } else if (keysReleased_) {
        grabbedAway();
    } else {
        keysReleased_ = true;
    }
}
