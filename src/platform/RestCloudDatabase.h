#pragma once

#include "platform/CloudDatabase.h"

#include <QJsonObject>
#include <QStringList>
#include <QUrl>

class Clock;
class Defaults;
class QNetworkAccessManager;
class SecretStore;

// The cloud database spoken to over its REST web services (JSON over HTTPS):
//   <address>/database/1/<container>/<environment>/<public|private>/records/lookup | modify
//   <address>/database/1/<container>/<environment>/public/users/current
// Every request carries the maker's API key; writes and the private database also carry the
// user's account token, kept in the Secret Service and read for each call. Neither ever leaves
// this class in a text, in any encoding. Nothing is sent before the user has finished or skipped
// the welcome. Settings (standard suite), read at each call:
//   serviceAddress.cloudDatabase  base address, no default: unset means not configured; https,
//                                 or plain http to a loopback address only
//   cloudContainer                default "iCloud.com.dalvorne.quorbit"
//   cloudEnvironment              default "production"
//   cloudApiToken                 the maker's API key, no default
class RestCloudDatabase final : public CloudDatabase {
public:
    RestCloudDatabase(const Defaults& defaults, SecretStore& secrets,
                      QNetworkAccessManager& network, Clock& clock);

    inline static const QString kAddressKey = QStringLiteral("serviceAddress.cloudDatabase");
    inline static const QString kContainerKey = QStringLiteral("cloudContainer");
    inline static const QString kEnvironmentKey = QStringLiteral("cloudEnvironment");
    inline static const QString kApiTokenKey = QStringLiteral("cloudApiToken");
    inline static const QString kTokenService = QStringLiteral("com.dalvorne.quorbit.cloud");
    inline static const QString kTokenAccount = QStringLiteral("webAuthToken");
    inline static const QString kDefaultContainer = QStringLiteral("iCloud.com.dalvorne.quorbit");

    // Answers longer than this are refused unread.
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
    static constexpr double kTimeoutSeconds = 30;

    bool configured() const override;
    // Whether these settings set the database up, as configured() reads them.
    static bool isConfigured(const Defaults& defaults);
    QCoro::Task<std::optional<CloudError>> accountStatus() override;
    QCoro::Task<CloudLookup> lookup(Scope scope, QString recordName) override;
    QCoro::Task<std::optional<CloudError>> save(Scope scope, QList<CloudRecord> records) override;

    // The record in the service's JSON form, and back; a field of unknown kind reads as
    // std::monostate. Public for the tests' fake service.
    static QJsonObject encodeRecord(const CloudRecord& record);
    static CloudRecord decodeRecord(const QJsonObject& object);

private:
    struct Settings {
        QUrl base;
        QString container;
        QString environment;
        QString apiToken;
    };
    struct Answer {
        std::optional<QJsonObject> body;  // a JSON object answered with status 200
        std::optional<CloudError> error;
        QStringList secrets;  // the tokens the request carried, kept out of every reason

        static Answer failed(std::optional<CloudError> error) {
            Answer answer;
            answer.error = std::move(error);
            return answer;
        }
    };

    static std::optional<Settings> settingsIn(const Defaults& defaults);
    // One exchange. `withAccount`: the account token must go along; without one stored the
    // call fails as noAccount before anything is sent.
    QCoro::Task<Answer> call(Scope scope, QString operation, QByteArray verb, QByteArray body,
                             bool withAccount);

    const Defaults& defaults_;
    SecretStore& secrets_;
    QNetworkAccessManager& network_;
    Clock& clock_;
};
