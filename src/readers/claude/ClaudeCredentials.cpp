#include "readers/claude/ClaudeCredentials.h"

#include "platform/Environment.h"
#include "platform/HomeFile.h"
#include "platform/SecretStore.h"
#include "readers/RemoteReader.h"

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

QCoro::Task<std::optional<QString>> readAccessToken(const Environment& env, SecretStore& secrets,
                                                    bool silent) {
    if (env.simulateFreshInstall) {
        co_return std::nullopt;
    }
    auto keychain = readKeychainCredentials(secrets, silent);
    std::optional<QByteArray> data = co_await std::move(keychain);
    if (!data) {
        const QString path = QDir(env.home).filePath(kFileBelowHome);
        // Named before awaiting: GCC 12 mishandles temporaries inside a co_await expression.
        QFuture<std::optional<QByteArray>> reading =
            HomeFile::readLater(path, HomeFile::kLoginLimit);
        data = co_await reading;
    }
    if (!data) {
        co_return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    const QJsonValue oauth = document.object().value(QStringLiteral("claudeAiOauth"));
    if (!document.isObject() || !oauth.isObject()) {
        co_return std::nullopt;
    }
    const QJsonValue token = oauth.toObject().value(QStringLiteral("accessToken"));
    if (!token.isString()) {
        co_return std::nullopt;
    }
    const QJsonValue plan = oauth.toObject().value(QStringLiteral("subscriptionType"));
    recordPlan(QStringLiteral("claude"),
               plan.isString() ? std::optional<QString>(plan.toString()) : std::nullopt);
    if (token.toString().isEmpty()) {
        co_return std::nullopt;
    }
    co_return token.toString();
}

}  // namespace ClaudeCredentials
