#pragma once

#include "platform/LoginItem.h"

// A login item under the test's control: its state, a failure to hand out, and a record of
// the calls.
class FakeLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    std::optional<QString> registerItem() override {
        ++registerCalls;
        if (registerFailure || failure) {
            return registerFailure ? registerFailure : failure;
        }
        enabled = true;
        return std::nullopt;
    }
    std::optional<QString> unregisterItem() override {
        ++unregisterCalls;
        if (unregisterFailure || failure) {
            return unregisterFailure ? unregisterFailure : failure;
        }
        enabled = false;
        return std::nullopt;
    }

    bool enabled = false;
    std::optional<QString> failure;  // set: every change fails with this text
    // Set: only that direction fails, with this text.
    std::optional<QString> registerFailure;
    std::optional<QString> unregisterFailure;
    int registerCalls = 0;
    int unregisterCalls = 0;
};
