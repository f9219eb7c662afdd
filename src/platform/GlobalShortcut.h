#pragma once

#include <QObject>
#include <QString>

#include <optional>

// One key with its modifiers, in the terms the desktop backends need.
struct KeyChord {
    int evdevCode = 0;  // the physical key (linux/input-event-codes.h); X11 keycode = this + 8
    Qt::KeyboardModifiers modifiers;  // Ctrl, Alt, Meta (the logo key) and Shift only
    // The desktop portal's form: modifiers then the key's keysym name, "CTRL+ALT+u".
    QString trigger;
    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

// A system-wide keyboard shortcut: one registration at a time.
class GlobalShortcut : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Why the desktop refused the chord bound last.
    enum class Refusal {
        none,        // not refused (or nothing bound)
        taken,       // another program holds the chord
        notAllowed,  // the desktop, or the user asked by it, said no
    };

    // Replaces the registration with `chord`, or drops it when absent. A desktop that refuses
    // leaves the application without a shortcut; refusal() says why.
    virtual void bind(const std::optional<KeyChord>& chord) = 0;

    // Whether the desktop offers the application a global shortcut at all; absent while that
    // is still being found out (availabilityChanged follows).
    virtual std::optional<bool> available() const { return true; }

    Refusal refusal() const { return refusal_; }

signals:
    void activated();
    void availabilityChanged();
    void refusalChanged();

protected:
    void setRefusal(Refusal refusal) {
        if (refusal_ != refusal) {
            refusal_ = refusal;
            emit refusalChanged();
        }
    }

private:
    Refusal refusal_ = Refusal::none;
};
