#pragma once

#include "readers/antigravity/AntigravityGoogle.h"

// Stands in until the Google sign-in exists: never connected, so the reader stays on the
// language server.
class NotConnectedAntigravityGoogle final : public AntigravityGoogle {
    Q_OBJECT
public:
    using AntigravityGoogle::AntigravityGoogle;

    bool connected() const override { return false; }
    QCoro::Task<Quota> fetchQuota() override;
};
