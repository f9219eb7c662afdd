#include "platform/linux/X11KeyLayout.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <xkbcommon/xkbcommon-x11.h>

std::unique_ptr<X11KeyLayout> X11KeyLayout::create() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return nullptr;
    }
    return std::unique_ptr<X11KeyLayout>(new X11KeyLayout(x11->connection()));
}

X11KeyLayout::X11KeyLayout(xcb_connection_t* connection) : connection_(connection) {}

QString X11KeyLayout::keyLabel(int evdevCode) const {
    return names(evdevCode).label;
}

QString X11KeyLayout::keysymName(int evdevCode) const {
    return names(evdevCode).keysym;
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
