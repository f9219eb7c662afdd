#pragma once

#include "platform/LoginItem.h"

// A login item under the test's control: its state, a failure to hand out, and a record of
// the calls.
class FakeLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    std::optional<QString> registerItem() override {
        ++registerCalls;
        if (failure) {
            return failure;
        }
        enabled = true;
        return std::nullopt;
    }
    std::optional<QString> unregisterItem() override {
        ++unregisterCalls;
        if (failure) {
            return failure;
        }
        enabled = false;
        return std::nullopt;
    }

    bool enabled = false;
    std::optional<QString> failure;  // set: every change fails with this text
    int registerCalls = 0;
    int unregisterCalls = 0;
};
