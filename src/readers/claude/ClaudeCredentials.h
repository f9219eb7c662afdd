#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class SecretStore;
struct Environment;

// Claude Code's own login, which it keeps for itself: a JSON text in the secret store item
// "Claude Code-credentials" or, failing that, in ".claude/.credentials.json" under the home
// folder. We only ever read it; an expired token is sent as it stands and the server's 401
// tells us to read again.
namespace ClaudeCredentials {

inline const QString kSecretName = QStringLiteral("Claude Code-credentials");
inline const QString kFileBelowHome = QStringLiteral(".claude/.credentials.json");

// The secret store item's data, or nothing. With `silent` a locked keyring counts as no item:
// nothing is ever shown to the user.
QCoro::Task<std::optional<QByteArray>> readKeychainCredentials(SecretStore& secrets, bool silent);

struct Login {
    // Nothing when there is no usable login (none stored, unreadable, not the expected JSON, or
    // an empty token; always nothing when simulating a fresh install).
    std::optional<QString> token;
    // `claudeAiOauth.subscriptionType` when the login names it (see LimitsResult::plan).
    std::optional<QString> plan;
};

// The access token and plan. The store item is tried first; the file only when the store gave
// nothing. Starts and ends on the main thread.
QCoro::Task<Login> readLogin(const Environment& env, SecretStore& secrets, bool silent);

}  // namespace ClaudeCredentials
