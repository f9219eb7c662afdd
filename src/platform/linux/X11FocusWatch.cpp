#include "platform/linux/X11FocusWatch.h"

#include <QtGui/qguiapplication_platform.h>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

std::unique_ptr<X11FocusWatch> X11FocusWatch::attach(QWidget& window) {
    // The offscreen platform offers the interface too, without a connection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return nullptr;
    }
    return std::unique_ptr<X11FocusWatch>(new X11FocusWatch(window));
}

X11FocusWatch::X11FocusWatch(QWidget& window) : window_(&window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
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
        // The server's focus stays here through a grab, and Qt ignores it. A grab on the root
        // window (a global shortcut's key, held for a moment) is told as a move to an ancestor;
        // one on another window is a shell or a desktop taking the keyboard until it is done
        // (GNOME Shell's overview, opened with the Super key, shows nothing else).
        if (type == XCB_FOCUS_OUT && hadFocus_ && focus->detail != XCB_NOTIFY_DETAIL_ANCESTOR) {
            grabbedAway_ = true;
            emit lost();
        }
        return false;
    }
    if (type == XCB_FOCUS_IN) {
        hadFocus_ = true;
        grabbedAway_ = false;
    } else if (hadFocus_) {
        hadFocus_ = false;
        emit lost();
    }
    return false;
}
