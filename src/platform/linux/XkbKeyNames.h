#pragma once

#include <QString>

struct xkb_keymap;

// What a key of an xkb keymap is called in one of the keymap's layouts with no modifier held:
// the character it types and its keysym's name. Both the X server's keymap and the one a
// Wayland compositor sends are read this way.
namespace XkbKeyNames {

struct Names {
    QString label;   // "z", "ö"; empty for a key that types no printable character
    QString keysym;  // "z", "odiaeresis"; empty for a key without a keysym
};

Names of(xkb_keymap* keymap, quint32 layout, int evdevCode);

}  // namespace XkbKeyNames
