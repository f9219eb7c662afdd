#include "platform/RestCloudDatabase.h"

#include "platform/Defaults.h"
#include "platform/HttpFetch.h"
#include "platform/JsonNumbers.h"
#include "platform/SecretStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace {

const QString kDefaultEnvironment = QStringLiteral("production");
const QJsonObject kDefaultZone{{QStringLiteral("zoneName"), QStringLiteral("_defaultZone")}};

// Container and environment become path segments: anything beyond these characters could
// change which path is asked for.
bool isPlainSegment(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return plain.match(text).hasMatch();
}

QString scopeSegment(CloudDatabase::Scope scope) {
    return scope == CloudDatabase::Scope::publicData ? QStringLiteral("public")
                                                     : QStringLiteral("private");
}

CloudError failure(CloudError::Kind kind, QString reason) {
    return CloudError{kind, std::move(reason)};
}

// The service names refused credentials with these codes.
bool isAuthenticationCode(const QString& code) {
    return code == QLatin1String("AUTHENTICATION_REQUIRED") ||
           code == QLatin1String("AUTHENTICATION_FAILED") || code == QLatin1String("ACCESS_DENIED");
}

// The error a per-record result or a whole answer carries, if any. The reason is the
// service's own when it gives one, else its code.
std::optional<CloudError> serverError(const QJsonObject& object) {
    const QString code = object.value(QStringLiteral("serverErrorCode")).toString();
    if (code.isEmpty()) {
        return std::nullopt;
    }
    const QString reason = object.value(QStringLiteral("reason")).toString();
    const CloudError::Kind kind = code == QLatin1String("NOT_FOUND") ? CloudError::Kind::notFound
                                  : isAuthenticationCode(code)       ? CloudError::Kind::noAccount
                                                                     : CloudError::Kind::failed;
    return failure(kind, reason.isEmpty() ? code : reason);
}

// A server or proxy that quotes the request back must not carry a token any further.
void scrub(CloudError& error, const QStringList& secrets) {
    for (const QString& secret : secrets) {
        if (!secret.isEmpty()) {
            error.reason.replace(secret, QStringLiteral("…"));
        }
    }
}

QJsonValue encodeValue(const CloudValue& value) {
    const auto field = [](const QJsonValue& v, const char* type) {
        return QJsonObject{{QStringLiteral("value"), v},
                           {QStringLiteral("type"), QLatin1String(type)}};
    };
    if (const auto* text = std::get_if<QString>(&value)) {
        return field(*text, "STRING");
    }
    if (const auto* integer = std::get_if<qint64>(&value)) {
        return field(static_cast<double>(*integer), "INT64");
    }
    if (const auto* number = std::get_if<double>(&value)) {
        return field(*number, "DOUBLE");
    }
    if (const auto* bytes = std::get_if<QByteArray>(&value)) {
        return field(QString::fromLatin1(bytes->toBase64()), "BYTES");
    }
    if (const auto* date = std::get_if<QDateTime>(&value)) {
        return field(static_cast<double>(date->toMSecsSinceEpoch()), "TIMESTAMP");
    }
    return QJsonValue();
}

CloudValue decodeValue(const QJsonValue& field) {
    const QJsonObject object = field.toObject();
    const QJsonValue value = object.value(QStringLiteral("value"));
    QString type = object.value(QStringLiteral("type")).toString();
    if (type.isEmpty()) {
        type = value.isString()   ? QStringLiteral("STRING")
               : value.isDouble() ? QStringLiteral("DOUBLE")
                                  : QString();
    }
    const std::optional<double> number = JsonNumbers::finite(value);
    // Wider than JsonNumbers::whole: any whole double that still fits a 64-bit integer.
    const bool whole = number && std::trunc(*number) == *number && std::abs(*number) < 9.2e18;
    if (type == QLatin1String("STRING") && value.isString()) {
        return value.toString();
    }
    if (type == QLatin1String("INT64") && whole) {
        return static_cast<qint64>(*number);
    }
    if (type == QLatin1String("DOUBLE") && number) {
        return *number;
    }
    if (type == QLatin1String("BYTES") && value.isString()) {
        auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1());
        if (decoded) {
            return *decoded;
        }
    }
    if (type == QLatin1String("TIMESTAMP") && whole) {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*number), Qt::UTC);
    }
    return std::monostate();
}

}  // namespace

template <typename T>
static std::optional<T> fieldOf(const QMap<QString, CloudValue>& fields, const QString& key) {
    const auto it = fields.constFind(key);
    if (it == fields.constEnd()) {
        return std::nullopt;
    }
    if (const T* value = std::get_if<T>(&*it)) {
        return *value;
    }
    return std::nullopt;
}

std::optional<QString> CloudRecord::text(const QString& key) const {
    return fieldOf<QString>(fields, key);
}
std::optional<qint64> CloudRecord::integer(const QString& key) const {
    return fieldOf<qint64>(fields, key);
}
std::optional<double> CloudRecord::number(const QString& key) const {
    if (const auto whole = integer(key)) {
        return static_cast<double>(*whole);
    }
    return fieldOf<double>(fields, key);
}
std::optional<QByteArray> CloudRecord::bytes(const QString& key) const {
    return fieldOf<QByteArray>(fields, key);
}
std::optional<QDateTime> CloudRecord::date(const QString& key) const {
    return fieldOf<QDateTime>(fields, key);
}

RestCloudDatabase::RestCloudDatabase(const Defaults& defaults, SecretStore& secrets,
                                     QNetworkAccessManager& network, Clock& clock)
    : defaults_(defaults), secrets_(secrets), network_(network), clock_(clock) {}

std::optional<RestCloudDatabase::Settings> RestCloudDatabase::settingsIn(const Defaults& defaults) {
    const QUrl base(defaults.string(kAddressKey).value_or(QString()), QUrl::StrictMode);
    const QString scheme = base.scheme();
    if (!base.isValid() || base.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return std::nullopt;
    }
    Settings settings;
    settings.base =
        base.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    settings.container = defaults.string(kContainerKey).value_or(kDefaultContainer);
    settings.environment = defaults.string(kEnvironmentKey).value_or(kDefaultEnvironment);
    settings.apiToken = defaults.string(kApiTokenKey).value_or(QString());
    if (!isPlainSegment(settings.container) || !isPlainSegment(settings.environment) ||
        settings.apiToken.isEmpty()) {
        return std::nullopt;
    }
    return settings;
}

bool RestCloudDatabase::configured() const {
    return isConfigured(defaults_);
}

bool RestCloudDatabase::isConfigured(const Defaults& defaults) {
    return settingsIn(defaults).has_value();
}

QCoro::Task<RestCloudDatabase::Answer> RestCloudDatabase::call(Scope scope, QString operation,
                                                               QByteArray verb, QByteArray body,
                                                               bool withAccount) {
    const std::optional<Settings> config = settingsIn(defaults_);
    if (!config) {
        co_return Answer::failed(failure(CloudError::Kind::notConfigured,
                                         QStringLiteral("the cloud database is not set up")));
    }
    QByteArray query = "ckAPIToken=" + QUrl::toPercentEncoding(config->apiToken);
    QString accountToken;
    if (withAccount) {
        const SecretStore::ReadOutcome read =
            co_await secrets_.read(kTokenService, kTokenAccount, SecretStore::Unlock::never);
        const std::optional<QByteArray> token =
            read.found() ? std::optional<QByteArray>(read.data) : std::nullopt;
        if (!token || token->trimmed().isEmpty()) {
            co_return Answer::failed(failure(CloudError::Kind::noAccount,
                                             QStringLiteral("no cloud account token is stored")));
        }
        accountToken = QString::fromUtf8(token->trimmed());
        query += "&ckWebAuthToken=" + QUrl::toPercentEncoding(accountToken);
    }

    QUrl url = config->base;
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path + QStringLiteral("/database/1/") + config->container + QLatin1Char('/') +
                config->environment + QLatin1Char('/') + scopeSegment(scope) + QLatin1Char('/') +
                operation);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    HttpFetchOptions options;
    options.verb = verb;
    options.body = body;
    options.timeoutSeconds = kTimeoutSeconds;
    options.maxBodyBytes = kMaxAnswerBytes;
    const HttpResponse response = co_await httpFetch(network_, request, clock_, options);

    // The transport's own error texts can quote the address, which holds the tokens: only
    // fixed texts leave here.
    switch (response.outcome) {
        case HttpResponse::Outcome::timedOut:
            co_return Answer::failed(
                failure(CloudError::Kind::failed, QStringLiteral("timed out")));
        case HttpResponse::Outcome::tooLarge:
            co_return Answer::failed(
                failure(CloudError::Kind::failed, QStringLiteral("the answer was too large")));
        case HttpResponse::Outcome::transportError:
            co_return Answer::failed(
                failure(CloudError::Kind::failed,
                        QStringLiteral("the cloud database could not be reached")));
        case HttpResponse::Outcome::answered:
            break;
    }

    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    const QJsonObject object = document.object();
    if (response.status != 200) {
        std::optional<CloudError> error = serverError(object);
        if (error) {
            scrub(*error, {config->apiToken, accountToken});
        } else {
            error =
                failure(CloudError::Kind::failed, QStringLiteral("HTTP %1").arg(response.status));
        }
        if (response.status == 401 || response.status == 421) {
            error->kind = CloudError::Kind::noAccount;
        }
        co_return Answer::failed(error);
    }
    if (!document.isObject()) {
        co_return Answer::failed(
            failure(CloudError::Kind::failed, QStringLiteral("the answer could not be read")));
    }
    co_return Answer{object, std::nullopt, {config->apiToken, accountToken}};
}

QCoro::Task<std::optional<CloudError>> RestCloudDatabase::accountStatus() {
    const Answer answer =
        co_await call(Scope::publicData, QStringLiteral("users/current"), "GET", {}, true);
    if (answer.error) {
        co_return answer.error;
    }
    if (answer.body->value(QStringLiteral("userRecordName")).toString().isEmpty()) {
        co_return failure(CloudError::Kind::noAccount,
                          QStringLiteral("the cloud database did not accept the account"));
    }
    co_return std::nullopt;
}

QCoro::Task<CloudLookup> RestCloudDatabase::lookup(Scope scope, QString recordName) {
    const QJsonObject request{{QStringLiteral("records"),
                               QJsonArray{QJsonObject{{QStringLiteral("recordName"), recordName}}}},
                              {QStringLiteral("zoneID"), kDefaultZone}};
    const Answer answer = co_await call(scope, QStringLiteral("records/lookup"), "POST",
                                        QJsonDocument(request).toJson(QJsonDocument::Compact),
                                        scope == Scope::privateData);
    if (answer.error) {
        co_return CloudLookup{std::nullopt, answer.error};
    }
    const QJsonArray records = answer.body->value(QStringLiteral("records")).toArray();
    for (const QJsonValue& value : records) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("recordName")).toString() != recordName) {
            continue;
        }
        if (auto error = serverError(entry)) {
            scrub(*error, answer.secrets);
            co_return CloudLookup{std::nullopt, error};
        }
        if (entry.value(QStringLiteral("fields")).isObject()) {
            co_return CloudLookup{decodeRecord(entry), std::nullopt};
        }
    }
    // Only the service's own "not found" for this record may count as one: anything else,
    // such as a page from a proxy that happens to be JSON, is a failed lookup.
    co_return CloudLookup{std::nullopt, failure(CloudError::Kind::failed,
                                                QStringLiteral("the answer could not be read"))};
}

QCoro::Task<std::optional<CloudError>> RestCloudDatabase::save(Scope scope,
                                                               QList<CloudRecord> records) {
    QJsonArray operations;
    for (const CloudRecord& record : records) {
        operations.append(
            QJsonObject{{QStringLiteral("operationType"), QStringLiteral("forceReplace")},
                        {QStringLiteral("record"), encodeRecord(record)}});
    }
    const QJsonObject request{{QStringLiteral("operations"), operations},
                              {QStringLiteral("zoneID"), kDefaultZone},
                              {QStringLiteral("atomic"), true}};
    const Answer answer =
        co_await call(scope, QStringLiteral("records/modify"), "POST",
                      QJsonDocument(request).toJson(QJsonDocument::Compact), true);
    if (answer.error) {
        co_return answer.error;
    }
    // The service answers a refused save of a record with an error in that record's place,
    // inside a successful answer: one such place means the atomic request saved nothing.
    const QJsonValue results = answer.body->value(QStringLiteral("records"));
    if (!results.isArray()) {
        co_return failure(CloudError::Kind::failed, QStringLiteral("the answer could not be read"));
    }
    for (const QJsonValue& value : results.toArray()) {
        if (auto error = serverError(value.toObject())) {
            scrub(*error, answer.secrets);
            co_return error;
        }
    }
    co_return std::nullopt;
}

QJsonObject RestCloudDatabase::encodeRecord(const CloudRecord& record) {
    QJsonObject fields;
    for (auto it = record.fields.cbegin(); it != record.fields.cend(); ++it) {
        const QJsonValue value = encodeValue(it.value());
        if (!value.isNull()) {
            fields.insert(it.key(), value);
        }
    }
    return QJsonObject{{QStringLiteral("recordName"), record.name},
                       {QStringLiteral("recordType"), record.type},
                       {QStringLiteral("fields"), fields}};
}

CloudRecord RestCloudDatabase::decodeRecord(const QJsonObject& object) {
    CloudRecord record;
    record.name = object.value(QStringLiteral("recordName")).toString();
    record.type = object.value(QStringLiteral("recordType")).toString();
    const QJsonObject fields = object.value(QStringLiteral("fields")).toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        record.fields.insert(it.key(), decodeValue(it.value()));
    }
    return record;
}
