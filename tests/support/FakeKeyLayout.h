#pragma once

#include "platform/KeyLayout.h"

#include <linux/input-event-codes.h>

// A German keyboard layout, as far as tests need one: Y and Z swapped, "ö" on the semicolon key;
// every other key left to the US names. With `german` off, the user has switched to a US layout:
// every key keeps its US name.
class FakeKeyLayout final : public KeyLayout {
public:
    QString keyLabel(int evdevCode) const override {
        if (!german) {
            return {};
        }
        switch (evdevCode) {
            case KEY_Y:
                return QStringLiteral("z");
            case KEY_Z:
                return QStringLiteral("y");
            case KEY_SEMICOLON:
                return QString::fromUtf8("ö");
            default:
                return {};
        }
    }
    QString keysymName(int evdevCode) const override {
        if (!german) {
            return {};
        }
        switch (evdevCode) {
            case KEY_Y:
                return QStringLiteral("z");
            case KEY_Z:
                return QStringLiteral("y");
            case KEY_SEMICOLON:
                return QStringLiteral("odiaeresis");
            default:
                return {};
        }
    }

    bool german = true;
};
