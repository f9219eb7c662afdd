#include "readers/claude/ClaudeCredentials.h"

#include "platform/CappedFile.h"
#include "platform/Environment.h"
#include "platform/SecretStore.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <qcoro/qcorofuture.h>

namespace ClaudeCredentials {

QCoro::Task<std::optional<QByteArray>> readKeychainCredentials(SecretStore& secrets, bool silent) {
    const SecretStore::Unlock unlock =
        silent ? SecretStore::Unlock::never : SecretStore::Unlock::mayAsk;
    auto found = secrets.find(kSecretName, unlock);
    std::optional<QByteArray> data = co_await std::move(found);
    co_return data;
}

QCoro::Task<Login> readLogin(const Environment& env, SecretStore& secrets, bool silent) {
    if (env.simulateFreshInstall) {
        co_return Login{};
    }
    auto keychain = readKeychainCredentials(secrets, silent);
    std::optional<QByteArray> data = co_await std::move(keychain);
    if (!data) {
        const QString path = QDir(env.home).filePath(kFileBelowHome);
        // Named before awaiting: GCC 12 mishandles temporaries inside a co_await expression.
        QFuture<std::optional<QByteArray>> reading =
            CappedFile::readLater(path, CappedFile::kLoginLimit);
        data = co_await reading;
    }
    if (!data) {
        co_return Login{};
    }
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    const QJsonValue oauth = document.object().value(QStringLiteral("claudeAiOauth"));
    if (!document.isObject() || !oauth.isObject()) {
        co_return Login{};
    }
    const QJsonValue token = oauth.toObject().value(QStringLiteral("accessToken"));
    if (!token.isString()) {
        co_return Login{};
    }
    const QJsonValue planValue = oauth.toObject().value(QStringLiteral("subscriptionType"));
    const std::optional<QString> plan =
        planValue.isString() ? std::optional<QString>(planValue.toString()) : std::nullopt;
    if (token.toString().isEmpty()) {
        co_return Login{std::nullopt, plan};
    }
    co_return Login{token.toString(), plan};
}

}  // namespace ClaudeCredentials
