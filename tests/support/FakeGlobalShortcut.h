#pragma once

#include "platform/GlobalShortcut.h"

#include <QList>

// Records every registration; `press` plays the desktop reporting the shortcut.
class FakeGlobalShortcut final : public GlobalShortcut {
    Q_OBJECT
public:
    using GlobalShortcut::GlobalShortcut;

    void bind(const std::optional<KeyChord>& chord) override {
        binds.append(chord);
        current = chord;
        setRefusal(chord ? answer : Refusal::none);
    }
    void press() {
        if (current) {
            emit activated();
        }
    }
    std::optional<bool> available() const override { return availability; }
    void setAvailable(std::optional<bool> value) {
        availability = value;
        emit availabilityChanged();
    }

    QList<std::optional<KeyChord>> binds;
    std::optional<KeyChord> current;
    std::optional<bool> availability = true;
    // What the desktop says to every chord bound from now on.
    Refusal answer = Refusal::none;
};
