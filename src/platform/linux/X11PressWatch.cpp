#include "platform/linux/X11PressWatch.h"

#include <QtGui/qguiapplication_platform.h>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace {

xcb_connection_t* connection() {
    // The offscreen platform offers the interface too, without a connection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The watches of this process that want presses now: the selection on the root window is one
// for the whole connection.
int watching = 0;

}  // namespace

std::unique_ptr<X11PressWatch> X11PressWatch::attach() {
    xcb_connection_t* x = connection();
    if (!x) {
        return nullptr;
    }
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(x, &xcb_input_id);
    if (!input || !input->present) {
        return nullptr;
    }
    return std::unique_ptr<X11PressWatch>(new X11PressWatch(input->major_opcode));
}

X11PressWatch::X11PressWatch(uint8_t opcode) : opcode_(opcode) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11PressWatch::~X11PressWatch() {
    stop();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
    }
}

uint32_t X11PressWatch::select(bool wanted) {
    xcb_connection_t* x = connection();
    if (!x) {
        return 0;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           wanted ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u};
    const xcb_void_cookie_t cookie = xcb_input_xi_select_events(x, root, 1, &mask.head);
    xcb_flush(x);
    return cookie.sequence;
}

void X11PressWatch::start() {
    if (!watching_) {
        watching_ = true;
        ++watching;
    }
    current_ = false;
    since_ = select(true);
}

void X11PressWatch::stop() {
    if (!watching_) {
        return;
    }
    watching_ = false;
    if (--watching == 0) {
        select(false);
    }
}

bool X11PressWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (!watching_ || eventType != "xcb_generic_event_t" ||
        (event->response_type & ~0x80) != XCB_GE_GENERIC) {
        return false;
    }
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
    if (generic->extension != opcode_ || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS) {
        return false;
    }
    const auto* press = static_cast<const xcb_input_raw_button_press_event_t*>(message);
    // Every event names the last request the server had carried out when it happened; the
    // first one that comes after start() means the rest do too (they arrive in order).
    if (!current_) {
        if (int32_t(press->full_sequence - since_) < 0) {
            return false;
        }
        current_ = true;
    }
    // Buttons 4 to 7 are the wheel's turns: a scroll goes on over the desktop, as over a popover.
    if (press->detail >= 4 && press->detail <= 7) {
        return false;
    }
    const QPoint where = QCursor::pos();
    // Told from the event loop, not from inside the X event's handling.
    QMetaObject::invokeMethod(
        this,
        [this, where, since = since_] {
            if (watching_ && since == since_) {
                emit pressed(where);
            }
        },
        Qt::QueuedConnection);
    return false;
}
