/*
 * Looks one key up in a temporary xkb state with no modifiers and the wanted layout, takes its
 * text and keysym name, and frees the state again; a null keymap gives two empty names.
 */
#include "platform/linux/XkbKeyNames.h"

#include <xkbcommon/xkbcommon.h>

#include <array>

namespace {

// xkb keycodes are the kernel's key codes moved up by 8.
constexpr int kEvdevOffset = 8;

}  // namespace

namespace XkbKeyNames {

Names of(xkb_keymap* keymap, quint32 layout, int evdevCode) {
    Names names;
    xkb_state* plain = keymap ? xkb_state_new(keymap) : nullptr;
    if (!plain) {
        return names;
    }
    // The layout goes in as the locked one; the zeros are the modifier masks and the other two
    // layout parts.
    xkb_state_update_mask(plain, 0, 0, 0, 0, 0, layout);
    const auto key = static_cast<xkb_keycode_t>(evdevCode + kEvdevOffset);
    std::array<char, 16> text{};
    const int length = xkb_state_key_get_utf8(plain, key, text.data(), text.size());
    // The returned length is what the whole text needs, so 16 or more means it was cut to fit and
    // is dropped.
    if (length > 0 && static_cast<std::size_t>(length) < text.size()) {
        names.label = QString::fromUtf8(text.data(), length);
    }
    // Control characters (Escape, Tab) are no names.
    if (names.label.size() == 1 && !names.label.at(0).isPrint()) {
        names.label.clear();
    }
    const xkb_keysym_t symbol = xkb_state_key_get_one_sym(plain, key);
    std::array<char, 64> name{};
    if (symbol != XKB_KEY_NoSymbol && xkb_keysym_get_name(symbol, name.data(), name.size()) > 0) {
        names.keysym = QString::fromLatin1(name.data());
    }
    xkb_state_unref(plain);
    return names;
}

}  // namespace XkbKeyNames
