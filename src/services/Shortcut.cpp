/*
 * Converts one global shortcut between its stored numbers, a key press, the chord a backend
 * registers and the text shown to the user. A press enters through `fromKey`, which finds a row of
 * the key table and keeps only its stored code and a modifier mask; `save` writes these to
 * `Defaults` and `current` reads them back. The way out starts from the stored code again: `chord`
 * and `display` look the row up and let the keyboard layout name character keys. Nothing checks a
 * loaded code against the table until that lookup, so each lookup allows for a missing row.
 */
#include "services/Shortcut.h"

#include "platform/AppSignals.h"
#include "platform/Defaults.h"
#include "platform/KeyLayout.h"

#include <QKeySequence>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// `current` tests the disabled flag before the other two, so a code and mask may remain stored
// while the shortcut is off.
const QString kCodeKey = QStringLiteral("hotKeyCode");
const QString kModsKey = QStringLiteral("hotKeyMods");
const QString kDisabledKey = QStringLiteral("hotKeyDisabled");

// One row ties together the numberings of a single physical key, which are unrelated: U is 32 when
// stored but 22 as an evdev code. Changing a `stored` value would give shortcuts already saved
// another key.
struct Key {
    quint32 stored;  // the code kept in "hotKeyCode" (the numbering settings files share)
    int evdev;
    int qt;
    const char* keysym;  // the xkb keysym name of the unshifted US key
    bool named;          // labelled by its function, not by a character of the layout
};

// The keys of a US keyboard that a shortcut may use (no keypad, no modifier keys).
constexpr std::array kKeys{
    Key{0, KEY_A, Qt::Key_A, "a", false},
    Key{1, KEY_S, Qt::Key_S, "s", false},
    Key{2, KEY_D, Qt::Key_D, "d", false},
    Key{3, KEY_F, Qt::Key_F, "f", false},
    Key{4, KEY_H, Qt::Key_H, "h", false},
    Key{5, KEY_G, Qt::Key_G, "g", false},
    Key{6, KEY_Z, Qt::Key_Z, "z", false},
    Key{7, KEY_X, Qt::Key_X, "x", false},
    Key{8, KEY_C, Qt::Key_C, "c", false},
    Key{9, KEY_V, Qt::Key_V, "v", false},
    Key{11, KEY_B, Qt::Key_B, "b", false},
    Key{12, KEY_Q, Qt::Key_Q, "q", false},
    Key{13, KEY_W, Qt::Key_W, "w", false},
    Key{14, KEY_E, Qt::Key_E, "e", false},
    Key{15, KEY_R, Qt::Key_R, "r", false},
    Key{16, KEY_Y, Qt::Key_Y, "y", false},
    Key{17, KEY_T, Qt::Key_T, "t", false},
    Key{18, KEY_1, Qt::Key_1, "1", false},
    Key{19, KEY_2, Qt::Key_2, "2", false},
    Key{20, KEY_3, Qt::Key_3, "3", false},
    Key{21, KEY_4, Qt::Key_4, "4", false},
    Key{22, KEY_6, Qt::Key_6, "6", false},
    Key{23, KEY_5, Qt::Key_5, "5", false},
    Key{24, KEY_EQUAL, Qt::Key_Equal, "equal", false},
    Key{25, KEY_9, Qt::Key_9, "9", false},
    Key{26, KEY_7, Qt::Key_7, "7", false},
    Key{27, KEY_MINUS, Qt::Key_Minus, "minus", false},
    Key{28, KEY_8, Qt::Key_8, "8", false},
    Key{29, KEY_0, Qt::Key_0, "0", false},
    Key{30, KEY_RIGHTBRACE, Qt::Key_BracketRight, "bracketright", false},
    Key{31, KEY_O, Qt::Key_O, "o", false},
    Key{32, KEY_U, Qt::Key_U, "u", false},
    Key{33, KEY_LEFTBRACE, Qt::Key_BracketLeft, "bracketleft", false},
    Key{34, KEY_I, Qt::Key_I, "i", false},
    Key{35, KEY_P, Qt::Key_P, "p", false},
    Key{36, KEY_ENTER, Qt::Key_Return, "Return", true},
    Key{37, KEY_L, Qt::Key_L, "l", false},
    Key{38, KEY_J, Qt::Key_J, "j", false},
    Key{39, KEY_APOSTROPHE, Qt::Key_Apostrophe, "apostrophe", false},
    Key{40, KEY_K, Qt::Key_K, "k", false},
    Key{41, KEY_SEMICOLON, Qt::Key_Semicolon, "semicolon", false},
    Key{42, KEY_BACKSLASH, Qt::Key_Backslash, "backslash", false},
    Key{43, KEY_COMMA, Qt::Key_Comma, "comma", false},
    Key{44, KEY_SLASH, Qt::Key_Slash, "slash", false},
    Key{45, KEY_N, Qt::Key_N, "n", false},
    Key{46, KEY_M, Qt::Key_M, "m", false},
    Key{47, KEY_DOT, Qt::Key_Period, "period", false},
    Key{48, KEY_TAB, Qt::Key_Tab, "Tab", true},
    Key{49, KEY_SPACE, Qt::Key_Space, "space", true},
    Key{50, KEY_GRAVE, Qt::Key_QuoteLeft, "grave", false},
    Key{51, KEY_BACKSPACE, Qt::Key_Backspace, "BackSpace", true},
    Key{53, KEY_ESC, Qt::Key_Escape, "Escape", true},
    Key{96, KEY_F5, Qt::Key_F5, "F5", true},
    Key{97, KEY_F6, Qt::Key_F6, "F6", true},
    Key{98, KEY_F7, Qt::Key_F7, "F7", true},
    Key{99, KEY_F3, Qt::Key_F3, "F3", true},
    Key{100, KEY_F8, Qt::Key_F8, "F8", true},
    Key{101, KEY_F9, Qt::Key_F9, "F9", true},
    Key{103, KEY_F11, Qt::Key_F11, "F11", true},
    Key{105, KEY_F13, Qt::Key_F13, "F13", true},
    Key{106, KEY_F16, Qt::Key_F16, "F16", true},
    Key{107, KEY_F14, Qt::Key_F14, "F14", true},
    Key{109, KEY_F10, Qt::Key_F10, "F10", true},
    Key{111, KEY_F12, Qt::Key_F12, "F12", true},
    Key{113, KEY_F15, Qt::Key_F15, "F15", true},
    Key{114, KEY_INSERT, Qt::Key_Insert, "Insert", true},
    Key{115, KEY_HOME, Qt::Key_Home, "Home", true},
    Key{116, KEY_PAGEUP, Qt::Key_PageUp, "Prior", true},
    Key{117, KEY_DELETE, Qt::Key_Delete, "Delete", true},
    Key{118, KEY_F4, Qt::Key_F4, "F4", true},
    Key{119, KEY_END, Qt::Key_End, "End", true},
    Key{120, KEY_F2, Qt::Key_F2, "F2", true},
    Key{121, KEY_PAGEDOWN, Qt::Key_PageDown, "Next", true},
    Key{122, KEY_F1, Qt::Key_F1, "F1", true},
    Key{123, KEY_LEFT, Qt::Key_Left, "Left", true},
    Key{124, KEY_RIGHT, Qt::Key_Right, "Right", true},
    Key{125, KEY_DOWN, Qt::Key_Down, "Down", true},
    Key{126, KEY_UP, Qt::Key_Up, "Up", true},
};

// Returns the first matching row, or null. The pointer refers to the constant table, so it stays
// valid for the whole run and is never freed.
template <typename Predicate>
const Key* findKey(Predicate predicate) {
    const auto it = std::find_if(kKeys.begin(), kKeys.end(), predicate);
    return it == kKeys.end() ? nullptr : &*it;
}

// The numbering has gaps, such as 10 and 52, and a saved code can be any 32-bit number, so callers
// must handle null.
const Key* byStoredCode(quint32 code) {
    return findKey([code](const Key& key) { return key.stored == code; });
}

std::optional<quint32> storedUnsigned(const Defaults& defaults, const QString& key) {
    const auto value = defaults.integer(key);
    // The range is tested before the cast because the cast wraps: 4294967328 would become 32 and
    // pass for the U key.
    if (!value || *value < 0 || *value > std::numeric_limits<quint32>::max()) {
        return std::nullopt;
    }
    return static_cast<quint32>(*value);
}

QString qtName(int qtKey) {
    return QKeySequence(qtKey).toString(QKeySequence::NativeText);
}

}  // namespace

std::optional<Shortcut> Shortcut::current(const Defaults& defaults) {
    if (defaults.boolean(kDisabledKey).value_or(false)) {
        return std::nullopt;
    }
    const auto code = storedUnsigned(defaults, kCodeKey);
    // Without a usable code a stored mask is ignored too, so the default key and default modifiers
    // come as a pair.
    if (!code) {
        return Shortcut{};
    }
    // A code without a usable mask gets no modifiers rather than the default ones; such a shortcut
    // is not `grabbable()` and has no chord.
    return Shortcut{*code, storedUnsigned(defaults, kModsKey).value_or(0)};
}

void Shortcut::save(Defaults& defaults, AppSignals& appSignals,
                    const std::optional<Shortcut>& shortcut) {
    if (shortcut) {
        defaults.setBoolean(kDisabledKey, false);
        defaults.setInteger(kCodeKey, shortcut->keyCode);
        defaults.setInteger(kModsKey, shortcut->modifiers);
    } else {
        // Only the flag is written here; the stored code and mask stay as they were.
        defaults.setBoolean(kDisabledKey, true);
    }
    // Emitted after the writes, so a listener that calls `current` in response reads the new
    // values.
    emit appSignals.shortcutChanged();
}

std::optional<Shortcut> Shortcut::fromKey(int qtKey, Qt::KeyboardModifiers modifiers,
                                          std::optional<int> evdevCode) {
    // Shift alone does not count, since Shift with a letter is ordinary typing. `grabbable()`
    // tests the same three modifiers on the stored mask, so the two must change together.
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return std::nullopt;
    }
    const Key* key = nullptr;
    if (evdevCode) {
        // The physical key goes first because the Qt key follows the layout. On a French keyboard
        // the key labelled A sits where the US Q does: it arrives as `Qt::Key_A` with `KEY_Q` and
        // is stored as 12, not 0.
        key = findKey([code = *evdevCode](const Key& k) { return k.evdev == code; });
    }
    if (!key) {
        // Reached without an evdev code and also when the table lacks the one given.
        key = findKey([qtKey](const Key& k) { return k.qt == qtKey; });
    }
    if (!key) {
        return std::nullopt;
    }
    return Shortcut{key->stored, maskFor(modifiers)};
}

// Reads just the four known bits, so 0x900 gives Ctrl+Alt and other bits of a stored mask are
// dropped. Equality still compares the whole mask.
Qt::KeyboardModifiers Shortcut::qtModifiers() const {
    Qt::KeyboardModifiers result;
    result.setFlag(Qt::ControlModifier, modifiers & command);
    result.setFlag(Qt::AltModifier, modifiers & option);
    result.setFlag(Qt::MetaModifier, modifiers & control);
    result.setFlag(Qt::ShiftModifier, modifiers & shift);
    return result;
}

// The inverse of `qtModifiers()` for the four modifiers: Ctrl+Alt gives 0x100 | 0x800 = 0x900, the
// default mask. Other Qt flags, such as the keypad one, are not stored.
quint32 Shortcut::maskFor(Qt::KeyboardModifiers modifiers) {
    quint32 mask = 0;
    if (modifiers & Qt::ControlModifier) {
        mask |= command;
    }
    if (modifiers & Qt::AltModifier) {
        mask |= option;
    }
    if (modifiers & Qt::MetaModifier) {
        mask |= control;
    }
    if (modifiers & Qt::ShiftModifier) {
        mask |= shift;
    }
    return mask;
}

// Absent for a stored code outside the table, which `current` passes through unchecked.
std::optional<int> Shortcut::qtKey() const {
    const Key* key = byStoredCode(keyCode);
    return key ? std::optional(key->qt) : std::nullopt;
}

std::optional<int> Shortcut::evdevCode() const {
    const Key* key = byStoredCode(keyCode);
    return key ? std::optional(key->evdev) : std::nullopt;
}

bool Shortcut::grabbable() const {
    return (modifiers & (command | option | control)) != 0;
}

// Builds the trigger text from modifier words in a fixed order, then the key's keysym name. The
// default shortcut without a layout gives "CTRL+ALT+u".
std::optional<KeyChord> Shortcut::chord(const KeyLayout* layout) const {
    const Key* key = byStoredCode(keyCode);
    if (!key || !grabbable()) {
        return std::nullopt;
    }
    const Qt::KeyboardModifiers mods = qtModifiers();
    QString trigger;
    if (mods & Qt::ControlModifier) {
        trigger += QStringLiteral("CTRL+");
    }
    if (mods & Qt::AltModifier) {
        trigger += QStringLiteral("ALT+");
    }
    if (mods & Qt::ShiftModifier) {
        trigger += QStringLiteral("SHIFT+");
    }
    if (mods & Qt::MetaModifier) {
        trigger += QStringLiteral("LOGO+");
    }
    // The key as the layout names it, as display() does; the portal would otherwise bind the
    // key that carries the US name.
    const QString layoutName = !key->named && layout ? layout->keysymName(key->evdev) : QString();
    // An empty layout name covers three cases: a named key, no layout, or a layout that has no
    // name for the key. All fall back to the table's US keysym.
    trigger += layoutName.isEmpty() ? QString::fromLatin1(key->keysym) : layoutName;
    return KeyChord{key->evdev, mods, trigger};
}

QString Shortcut::display(const KeyLayout* layout) const {
    // Qt's own order and words for the modifiers, taken from a sequence with a plain key.
    QString prefix =
        QKeySequence(QKeyCombination(qtModifiers(), Qt::Key_A)).toString(QKeySequence::NativeText);
    // Removes the "A", leaving "Ctrl+Alt+" of "Ctrl+Alt+A", or nothing when there are no
    // modifiers. This relies on the placeholder key having a one-character name.
    prefix.chop(1);
    return prefix + keyName(keyCode, layout);
}

QString Shortcut::keyName(quint32 keyCode, const KeyLayout* layout) {
    const Key* key = byStoredCode(keyCode);
    if (!key) {
        return QStringLiteral("?");
    }
    // Named keys skip the layout, because their label would be a blank or a control character
    // rather than a readable name.
    if (!key->named && layout) {
        const QString label = layout->keyLabel(key->evdev).trimmed();
        // A label of nothing but white space is empty after trimming and falls through to Qt's
        // name for the US key.
        if (!label.isEmpty()) {
            return label.toUpper();
        }
    }
    return qtName(key->qt);
}
