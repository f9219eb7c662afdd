#pragma once

#include <QString>

// Names the keys of the user's current keyboard layout ("Z" where a US layout has "Y").
class KeyLayout {
public:
    virtual ~KeyLayout() = default;
    // The character the key types without modifiers, or empty when the layout does not say.
    virtual QString keyLabel(int evdevCode) const = 0;
    // The name of the keysym the key gives without modifiers ("z", "odiaeresis"), as the desktop
    // portal names the keys of its triggers; empty when the layout does not say.
    virtual QString keysymName(int evdevCode) const = 0;
};
