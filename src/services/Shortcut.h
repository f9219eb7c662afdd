#pragma once

#include "platform/GlobalShortcut.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class AppSignals;
class Defaults;
class KeyLayout;

// The global shortcut that opens and closes the panel, kept as a key code and modifier mask of
// the Mac keyboard ("hotKeyCode", "hotKeyMods", and "hotKeyDisabled" when turned off), so a
// settings file moves unchanged between this application and its sibling. One table maps those
// key codes to physical keys and Qt keys. Modifiers follow Qt's convention: Command is Ctrl,
// Option is Alt, Control is Meta and Shift is Shift.
struct Shortcut {
    static constexpr quint32 command = 0x100;
    static constexpr quint32 shift = 0x200;
    static constexpr quint32 option = 0x800;
    static constexpr quint32 control = 0x1000;

    quint32 keyCode = 32;  // U
    quint32 modifiers = command | option;

    friend bool operator==(const Shortcut&, const Shortcut&) = default;

    // The saved shortcut; absent when turned off. Nothing saved gives Ctrl+Alt+U; a code or
    // mask that no 32-bit unsigned number holds reads as not saved.
    static std::optional<Shortcut> current(const Defaults& defaults);
    // Saves `shortcut`, or turns the shortcut off keeping the last one stored, then announces
    // the change.
    static void save(Defaults& defaults, AppSignals& appSignals,
                     const std::optional<Shortcut>& shortcut);

    // From a key press: absent unless Ctrl, Alt or Meta is held, or for a key the table lacks.
    // `evdevCode` (the press's scan code less 8 on X11) names the physical key where known.
    static std::optional<Shortcut> fromKey(int qtKey, Qt::KeyboardModifiers modifiers,
                                           std::optional<int> evdevCode = std::nullopt);

    Qt::KeyboardModifiers qtModifiers() const;
    static quint32 maskFor(Qt::KeyboardModifiers modifiers);
    std::optional<int> qtKey() const;
    std::optional<int> evdevCode() const;

    // Whether the desktop may take this key from every program: only with Ctrl, Alt or Meta
    // held, as the recorder requires.
    bool grabbable() const;
    // What a backend registers; absent when not grabbable or the key is not in the table. The
    // trigger names the key by `layout` where it knows the key, else by the US layout.
    std::optional<KeyChord> chord(const KeyLayout* layout = nullptr) const;

    // The desktop's form: "Ctrl+Alt+U", "Meta+F5".
    QString display(const KeyLayout* layout = nullptr) const;
    // A key's name: function and named keys as Qt names them ("Space", "Return", "F5"), other
    // keys by the current layout where known, else by the US layout; "?" for a code the table
    // lacks.
    static QString keyName(quint32 keyCode, const KeyLayout* layout = nullptr);
};
