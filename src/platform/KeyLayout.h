#pragma once

#include <QString>

// Names the keys of the user's current keyboard layout ("Z" where a US layout has "Y").
class KeyLayout {
public:
    virtual ~KeyLayout() = default;
    // The character the key types without modifiers, or empty when the layout does not say.
    virtual QString keyLabel(int evdevCode) const = 0;
};
