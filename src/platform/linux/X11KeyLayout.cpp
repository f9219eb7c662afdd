#include "platform/linux/X11KeyLayout.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <xkbcommon/xkbcommon-x11.h>

#include <array>

namespace {

// X11 keycodes are the kernel's key codes moved up by 8.
constexpr int kEvdevOffset = 8;

}  // namespace

std::unique_ptr<X11KeyLayout> X11KeyLayout::create() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return nullptr;
    }
    return std::unique_ptr<X11KeyLayout>(new X11KeyLayout(x11->connection()));
}

X11KeyLayout::X11KeyLayout(xcb_connection_t* connection) : connection_(connection) {}

QString X11KeyLayout::keyLabel(int evdevCode) const {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) {
        return {};
    }
    QString label;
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
        // The layout in use now, with no modifier held.
        xkb_state* plain = xkb_state_new(keymap);
        xkb_state_update_mask(plain, 0, 0, 0, 0, 0,
                              xkb_state_serialize_layout(live, XKB_STATE_LAYOUT_EFFECTIVE));
        std::array<char, 16> text{};
        const int length = xkb_state_key_get_utf8(
            plain, static_cast<xkb_keycode_t>(evdevCode + kEvdevOffset), text.data(), text.size());
        if (length > 0 && static_cast<std::size_t>(length) < text.size()) {
            label = QString::fromUtf8(text.data(), length);
        }
        xkb_state_unref(plain);
        xkb_state_unref(live);
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    // Control characters (Escape, Tab) are no names.
    return label.size() == 1 && !label.at(0).isPrint() ? QString() : label;
}
