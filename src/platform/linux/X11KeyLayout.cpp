#include "platform/linux/X11KeyLayout.h"

#include <QtGui/qguiapplication_platform.h>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xkbcommon/xkbcommon-x11.h>

// The XKB protocol header names a field `explicit`, which C++ keeps for itself. Only its event
// layouts are used: nothing is linked for them.
#define explicit xkbExplicit
#include <xcb/xkb.h>
#undef explicit

namespace {

// What the server tells with a notice of the XKB extension: a notice of the layout in use only
// counts where the layout itself changed, not the modifiers held.
bool namesMayChange(const xcb_generic_event_t* event) {
    const auto* notice = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
    switch (notice->xkbType) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        case XCB_XKB_MAP_NOTIFY:
            return true;
        case XCB_XKB_STATE_NOTIFY:
            return (notice->changed & XCB_XKB_STATE_PART_GROUP_STATE) != 0;
        default:
            return false;
    }
}

}  // namespace

std::unique_ptr<X11KeyLayout> X11KeyLayout::create() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return nullptr;
    }
    uint8_t eventBase = 0;
    const bool extension = xkb_x11_setup_xkb_extension(
        x11->connection(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase, nullptr);
    return std::unique_ptr<X11KeyLayout>(
        new X11KeyLayout(x11->connection(), extension ? eventBase : -1));
}

X11KeyLayout::X11KeyLayout(xcb_connection_t* connection, int xkbEventBase)
    : connection_(connection), xkbEventBase_(xkbEventBase) {
    // Qt asks the server for these notices for its own keyboard handling; they pass here first.
    if (xkbEventBase_ >= 0) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

X11KeyLayout::~X11KeyLayout() {
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

QString X11KeyLayout::keyLabel(int evdevCode) const {
    return names(evdevCode).label;
}

QString X11KeyLayout::keysymName(int evdevCode) const {
    return names(evdevCode).keysym;
}

bool X11KeyLayout::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == xkbEventBase_ && namesMayChange(event)) {
        announceSoon();
    }
    // Qt still takes every notice for its own keyboard state.
    return false;
}

void X11KeyLayout::announceSoon() {
    if (announcing_) {
        return;
    }
    announcing_ = true;
    // After Qt has handled the notice, and outside its event handling: whoever hears it asks
    // the server for the names on the same connection.
    QMetaObject::invokeMethod(
        this,
        [this] {
            announcing_ = false;
            emit keymapChanged();
        },
        Qt::QueuedConnection);
}

XkbKeyNames::Names X11KeyLayout::names(int evdevCode) const {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) {
        return {};
    }
    XkbKeyNames::Names names;
    const bool extension = xkb_x11_setup_xkb_extension(
        connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr);
    const int device = xkb_x11_get_core_keyboard_device_id(connection_);
    xkb_keymap* keymap = !extension || device < 0
                             ? nullptr
                             : xkb_x11_keymap_new_from_device(context, connection_, device,
                                                              XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* live = keymap ? xkb_x11_state_new_from_device(keymap, connection_, device) : nullptr;
    if (live) {
        // The layout in use now.
        names = XkbKeyNames::of(
            keymap, xkb_state_serialize_layout(live, XKB_STATE_LAYOUT_EFFECTIVE), evdevCode);
        xkb_state_unref(live);
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return names;
}
