/*
 * Moves one tool's login between memory and the secret store, as JSON under a fixed service name.
 * The coroutines take their arguments by value, because a reference could dangle while they are
 * suspended.
 */
#include "signin/OAuthLoginKeyring.h"

const QString OAuthLoginKeyring::kService =
    QStringLiteral("com.dalvorne.quorbit.mac.browser-login");

QCoro::Task<OAuthLoginKeyring::Loaded> OAuthLoginKeyring::load(QString tool) {
    using Status = SecretStore::ReadOutcome::Status;
    const SecretStore::ReadOutcome outcome =
        co_await secrets_.read(kService, tool, SecretStore::Unlock::never);
    // The store's own status is passed on, so callers can tell a missing item from an unavailable
    // store.
    if (!outcome.found()) {
        co_return Loaded{outcome.status, std::nullopt};
    }
    std::optional<OAuthLogin> login = OAuthLogin::fromJson(outcome.data);
    co_return Loaded{login ? Status::found : Status::missing, std::move(login)};
}

QCoro::Task<bool> OAuthLoginKeyring::save(QString tool, OAuthLogin login) {
    const bool saved = co_await secrets_.write(kService, tool, login.toJson());
    co_return saved;
}

QCoro::Task<bool> OAuthLoginKeyring::remove(QString tool) {
    const bool removed = co_await secrets_.remove(kService, tool);
    co_return removed;
}
