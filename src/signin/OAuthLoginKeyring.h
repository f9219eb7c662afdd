#pragma once

#include "platform/SecretStore.h"
#include "signin/OAuthLogin.h"

#include <qcoro/qcorotask.h>

#include <optional>

// The sign-ins' items in the Secret Service: one per tool, under the service
// "com.dalvorne.quorbit.mac.browser-login" with the tool id as account, holding the login's
// JSON. The only place our tokens outlive the process.
class OAuthLoginKeyring {
public:
    static const QString kService;

    struct Loaded {
        SecretStore::ReadOutcome::Status status = SecretStore::ReadOutcome::Status::unavailable;
        std::optional<OAuthLogin> login;  // found, and readable
    };

    explicit OAuthLoginKeyring(SecretStore& secrets) : secrets_(secrets) {}

    // Never asks to unlock. An item that can't be decoded counts as missing (it stays stored).
    QCoro::Task<Loaded> load(QString tool);
    QCoro::Task<bool> save(QString tool, OAuthLogin login);
    QCoro::Task<bool> remove(QString tool);

private:
    SecretStore& secrets_;
};
