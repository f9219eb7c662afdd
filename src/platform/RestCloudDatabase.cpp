/*
 * Reads and writes cloud records as JSON over HTTP. Each public operation builds a request body
 * where it needs one and hands it to call(), which checks settings and consent, adds the tokens to
 * the query, does the exchange and turns the result into either a JSON object or an error. The
 * operations then look inside a successful answer for errors of single records. encodeRecord and
 * decodeRecord translate between CloudRecord and the service's typed fields. Error text taken from
 * an answer passes through scrubbed() before it reaches a caller, which is why an Answer carries
 * the tokens its request used.
 */
#include "platform/RestCloudDatabase.h"

#include "platform/Consent.h"
#include "platform/Defaults.h"
#include "platform/HttpFetch.h"
#include "platform/JsonNumbers.h"
#include "platform/SecretScrub.h"
#include "platform/SecretStore.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace {

const QString kDefaultEnvironment = QStringLiteral("production");
// Lookups and saves both name this zone; if they differed, a lookup would not search where the
// save had written.
const QJsonObject kDefaultZone{{QStringLiteral("zoneName"), QStringLiteral("_defaultZone")}};

// Container and environment become path segments: anything beyond these characters could
// change which path is asked for.
bool isPlainSegment(const QString& text) {
    // The first character must be a letter or digit, so ".." is refused although dots are allowed
    // further on; "a/b" fails because a slash is not in the set.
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

// What a code of the service means, in words. The service's own "reason" is never shown: a
// server or proxy that quotes the request back puts the keys into it.
QString describe(const QString& code) {
    static const QHash<QString, QString> words{
        {QStringLiteral("ACCESS_DENIED"), QStringLiteral("access denied")},
        {QStringLiteral("ATOMIC_ERROR"), QStringLiteral("the save was refused as a whole")},
        {QStringLiteral("AUTHENTICATION_FAILED"), QStringLiteral("the account was not accepted")},
        {QStringLiteral("AUTHENTICATION_REQUIRED"), QStringLiteral("an account is needed")},
        {QStringLiteral("BAD_REQUEST"), QStringLiteral("the request was refused")},
        {QStringLiteral("CONFLICT"), QStringLiteral("the record changed meanwhile")},
        {QStringLiteral("EXISTS"), QStringLiteral("the record exists already")},
        {QStringLiteral("INTERNAL_ERROR"), QStringLiteral("the service failed")},
        {QStringLiteral("NOT_FOUND"), QStringLiteral("not found")},
        {QStringLiteral("QUOTA_EXCEEDED"), QStringLiteral("the cloud storage is full")},
        {QStringLiteral("THROTTLED"), QStringLiteral("too many requests, try again later")},
        {QStringLiteral("TRY_AGAIN_LATER"), QStringLiteral("the service asked to try again later")},
        {QStringLiteral("ZONE_NOT_FOUND"), QStringLiteral("the storage zone was not found")},
    };
    // Any other code is shown as it is only when it looks like one.
    static const QRegularExpression plainCode(QStringLiteral("^[A-Z][A-Z0-9_]{0,63}$"));
    if (const auto it = words.constFind(code); it != words.constEnd()) {
        return *it;
    }
    // A code such as "RATE_LIMIT_2" passes as it stands, while a sentence with spaces or
    // lower-case letters gives the fixed text. Callers still scrub the result, since a key could
    // have the shape of a code.
    return plainCode.match(code).hasMatch() ? code
                                            : QStringLiteral("the service refused the request");
}

// The error a per-record result or a whole answer carries, if any.
std::optional<CloudError> serverError(const QJsonObject& object) {
    // A missing member, or one that is not a string, reads as empty and so counts as no error.
    // This lets callers pass any object, including the empty one that an unreadable body yields.
    const QString code = object.value(QStringLiteral("serverErrorCode")).toString();
    if (code.isEmpty()) {
        return std::nullopt;
    }
    // The whole code is compared, so "ZONE_NOT_FOUND" gives failed and not notFound: a missing
    // zone must not be taken for a missing record.
    const CloudError::Kind kind = code == QLatin1String("NOT_FOUND") ? CloudError::Kind::notFound
                                  : isAuthenticationCode(code)       ? CloudError::Kind::noAccount
                                                                     : CloudError::Kind::failed;
    return failure(kind, describe(code));
}

// Plain http only where nothing crosses a network: the tests' services on this machine.
bool isSafeAddress(const QUrl& address) {
    if (address.scheme() == QLatin1String("https")) {
        return true;
    }
    QHostAddress host;
    return address.scheme() == QLatin1String("http") && host.setAddress(address.host()) &&
           host.isLoopback();
}

// Whatever text leaves this class, no key it sent goes with it, in any form.
std::optional<CloudError> scrubbed(std::optional<CloudError> error, const QStringList& secrets) {
    // An empty optional passes through unchanged, so the result of serverError can be wrapped
    // directly. Only the reason is rewritten; the kind stays.
    if (error) {
        error->reason = SecretScrub::scrub(error->reason, secrets);
    }
    return error;
}

QJsonValue encodeValue(const CloudValue& value) {
    // Each field travels as an object that names its own type, for example {"value": 5, "type":
    // "INT64"}. JSON has one kind of number, so without the type an integer, a double and a date
    // could not be told apart on the way back.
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
        // Milliseconds since 1970 in UTC, whatever time zone the date carries: one minute past the
        // epoch is sent as 60000. decodeValue gives the same instant back, but expressed in UTC.
        return field(static_cast<double>(date->toMSecsSinceEpoch()), "TIMESTAMP");
    }
    // std::monostate ends here. The null tells encodeRecord to leave the field out.
    return QJsonValue();
}

CloudValue decodeValue(const QJsonValue& field) {
    const QJsonObject object = field.toObject();
    const QJsonValue value = object.value(QStringLiteral("value"));
    QString type = object.value(QStringLiteral("type")).toString();
    // Without a type the JSON kind decides, and a number is then a DOUBLE even when it is whole.
    // An untyped 3 is thus found by CloudRecord::number but not by CloudRecord::integer.
    if (type.isEmpty()) {
        type = value.isString()   ? QStringLiteral("STRING")
               : value.isDouble() ? QStringLiteral("DOUBLE")
                                  : QString();
    }
    // The bound of 9.2e18 used below lies just under 2^63 (about 9.223e18), so the casts to qint64
    // cannot overflow, which would be undefined behaviour.
    const std::optional<double> number = JsonNumbers::finite(value);
    // Wider than JsonNumbers::whole: any whole double that still fits a 64-bit integer.
    const bool whole = number && std::trunc(*number) == *number && std::abs(*number) < 9.2e18;
    if (type == QLatin1String("STRING") && value.isString()) {
        return value.toString();
    }
    // The value must fit the declared type: an INT64 holding 2.5 is not rounded but falls through
    // to std::monostate.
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

// A missing key and a value of another kind give the same empty result, so callers cannot tell the
// two apart. Nothing is converted here; CloudRecord::number adds its one conversion itself.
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
    // Integers are accepted too, so a field stored as INT64 5 reads as 5.0. The reverse does not
    // hold: integer() gives nothing for a DOUBLE, even for 5.0.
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

// The four arguments are kept as references and must outlive this object. The object in turn must
// outlive its running tasks, because they use its members again after they resume.
RestCloudDatabase::RestCloudDatabase(const Defaults& defaults, SecretStore& secrets,
                                     QNetworkAccessManager& network, Clock& clock)
    : defaults_(defaults), secrets_(secrets), network_(network), clock_(clock) {}

std::optional<RestCloudDatabase::Settings> RestCloudDatabase::settingsIn(const Defaults& defaults) {
    // An unset address becomes an empty URL, which has no host and is refused by the next check.
    const QUrl base(defaults.string(kAddressKey).value_or(QString()), QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty() || !isSafeAddress(base)) {
        return std::nullopt;
    }
    Settings settings;
    // A query or fragment in the configured address is dropped here, since call() appends a path
    // to the base and sets a query of its own.
    settings.base =
        base.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    settings.container = defaults.string(kContainerKey).value_or(kDefaultContainer);
    settings.environment = defaults.string(kEnvironmentKey).value_or(kDefaultEnvironment);
    settings.apiToken = defaults.string(kApiTokenKey).value_or(QString());
    // One bad value voids the whole set, so whoever holds a Settings can put its parts into a path
    // without checking them again.
    if (!isPlainSegment(settings.container) || !isPlainSegment(settings.environment) ||
        settings.apiToken.isEmpty()) {
        return std::nullopt;
    }
    return settings;
}

// Both halves are needed: isConfigured looks at the settings alone and says nothing about consent.
// call() checks both again, as either may have changed since the caller asked.
bool RestCloudDatabase::configured() const {
    return isConfigured(defaults_) && Consent::given(defaults_);
}

bool RestCloudDatabase::isConfigured(const Defaults& defaults) {
    return settingsIn(defaults).has_value();
}

// The checks run in a fixed order: settings, consent, then the account token if one is needed.
// Each failure returns before httpFetch is reached, so a refused call leaves no trace on the
// network.
QCoro::Task<RestCloudDatabase::Answer> RestCloudDatabase::call(Scope scope, QString operation,
                                                               QByteArray verb, QByteArray body,
                                                               bool withAccount) {
    // Taken once and held for the whole exchange, so a setting changed while this coroutine is
    // suspended cannot mix two configurations, and the API token scrubbed at the end is the one
    // that was sent.
    const std::optional<Settings> config = settingsIn(defaults_);
    if (!config) {
        co_return Answer::failed(failure(CloudError::Kind::notConfigured,
                                         QStringLiteral("the cloud database is not set up")));
    }
    if (!Consent::given(defaults_)) {
        co_return Answer::failed(
            failure(CloudError::Kind::notConfigured,
                    QStringLiteral("nothing is sent before the welcome is finished or skipped")));
    }
    // Percent-encoding keeps characters in a token from being read as query syntax: "a+b&c"
    // becomes "a%2Bb%26c" and stays a single value.
    QByteArray query = "ckAPIToken=" + QUrl::toPercentEncoding(config->apiToken);
    QString accountToken;
    if (withAccount) {
        const SecretStore::ReadOutcome read =
            co_await secrets_.read(kTokenService, kTokenAccount, SecretStore::Unlock::never);
        const std::optional<QByteArray> token =
            read.found() ? std::optional<QByteArray>(read.data) : std::nullopt;
        // A token of nothing but white space counts as none, so the caller gets noAccount without
        // a pointless request.
        if (!token || token->trimmed().isEmpty()) {
            co_return Answer::failed(failure(CloudError::Kind::noAccount,
                                             QStringLiteral("no cloud account token is stored")));
        }
        // The trimmed form is kept because it is the one sent, and scrubbing has to look for that
        // same text. A line break stored after the token would otherwise travel as "%0A".
        accountToken = QString::fromUtf8(token->trimmed());
        query += "&ckWebAuthToken=" + QUrl::toPercentEncoding(accountToken);
    }

    QUrl url = config->base;
    QString path = url.path();
    // A base path of just "/" would otherwise lead to "//database/1/...", which is a different
    // path.
    if (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path + QStringLiteral("/database/1/") + config->container + QLatin1Char('/') +
                config->environment + QLatin1Char('/') + scopeSegment(scope) + QLatin1Char('/') +
                operation);
    // The query is already encoded and is parsed as such. Setting it as decoded text would encode
    // the percent signs again and turn "%2B" into "%252B".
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

    // A body that is not JSON gives a null document whose object is empty. The status is judged
    // before the form of the body, so an HTML page sent with status 502 is reported as "HTTP 502"
    // and not as an unreadable answer.
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    const QJsonObject object = document.object();
    if (response.status != 200) {
        std::optional<CloudError> error =
            scrubbed(serverError(object), {config->apiToken, accountToken});
        if (!error) {
            error =
                failure(CloudError::Kind::failed, QStringLiteral("HTTP %1").arg(response.status));
        }
        // These statuses outrank the code in the body: even NOT_FOUND sent with a 401 becomes
        // noAccount, so that it is not taken for a missing record. The reason already found is
        // kept.
        if (response.status == 401 || response.status == 421) {
            error->kind = CloudError::Kind::noAccount;
        }
        co_return Answer::failed(error);
    }
    if (!document.isObject()) {
        co_return Answer::failed(
            failure(CloudError::Kind::failed, QStringLiteral("the answer could not be read")));
    }
    // The tokens go along because lookup and save find errors of single records only after this
    // call has ended, and must scrub those as well.
    co_return Answer{object, std::nullopt, {config->apiToken, accountToken}};
}

QCoro::Task<std::optional<CloudError>> RestCloudDatabase::accountStatus() {
    const Answer answer =
        co_await call(Scope::publicData, QStringLiteral("users/current"), "GET", {}, true);
    if (answer.error) {
        co_return answer.error;
    }
    // A status of 200 alone does not prove the account; the answer must also name a user.
    if (answer.body->value(QStringLiteral("userRecordName")).toString().isEmpty()) {
        co_return failure(CloudError::Kind::noAccount,
                          QStringLiteral("the cloud database did not accept the account"));
    }
    co_return std::nullopt;
}

// recordName is taken by value because it is compared with the answer after the suspension, when a
// caller's string might be gone.
QCoro::Task<CloudLookup> RestCloudDatabase::lookup(Scope scope, QString recordName) {
    const QJsonObject request{{QStringLiteral("records"),
                               QJsonArray{QJsonObject{{QStringLiteral("recordName"), recordName}}}},
                              {QStringLiteral("zoneID"), kDefaultZone}};
    // Only the private database needs the account for reading, so public records can be looked up
    // with no token stored.
    const Answer answer = co_await call(scope, QStringLiteral("records/lookup"), "POST",
                                        QJsonDocument(request).toJson(QJsonDocument::Compact),
                                        scope == Scope::privateData);
    if (answer.error) {
        co_return CloudLookup{std::nullopt, answer.error};
    }
    const QJsonArray records = answer.body->value(QStringLiteral("records")).toArray();
    for (const QJsonValue& value : records) {
        const QJsonObject entry = value.toObject();
        // An error or record under another name says nothing about the one asked for, so it is
        // passed over. If no entry matches, the lookup ends as failed, not as notFound.
        if (entry.value(QStringLiteral("recordName")).toString() != recordName) {
            continue;
        }
        if (auto error = scrubbed(serverError(entry), answer.secrets)) {
            co_return CloudLookup{std::nullopt, error};
        }
        // An entry with the right name but neither an error nor a fields object is not taken for
        // an empty record; it too ends in the failure below.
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
        // The record is sent without any mark of the version it was based on, so the copy on the
        // service is replaced whatever it holds by then. Callers that care about concurrent
        // changes must look first.
        operations.append(
            QJsonObject{{QStringLiteral("operationType"), QStringLiteral("forceReplace")},
                        {QStringLiteral("record"), encodeRecord(record)}});
    }
    const QJsonObject request{{QStringLiteral("operations"), operations},
                              {QStringLiteral("zoneID"), kDefaultZone},
                              {QStringLiteral("atomic"), true}};
    // Writing needs the account in both scopes, unlike lookup, which asks for it only in the
    // private one.
    const Answer answer =
        co_await call(scope, QStringLiteral("records/modify"), "POST",
                      QJsonDocument(request).toJson(QJsonDocument::Compact), true);
    if (answer.error) {
        co_return answer.error;
    }
    // The service answers a refused save of a record with an error in that record's place,
    // inside a successful answer: one such place means the atomic request saved nothing.
    const QJsonValue results = answer.body->value(QStringLiteral("records"));
    // JSON with status 200 but no list of results, as some other server might send, must not be
    // reported as a completed save.
    if (!results.isArray()) {
        co_return failure(CloudError::Kind::failed, QStringLiteral("the answer could not be read"));
    }
    // The first error found is returned and the rest are ignored. As the request is atomic, one is
    // enough to know that none of the records was stored.
    for (const QJsonValue& value : results.toArray()) {
        if (auto error = scrubbed(serverError(value.toObject()), answer.secrets)) {
            co_return error;
        }
    }
    co_return std::nullopt;
}

QJsonObject RestCloudDatabase::encodeRecord(const CloudRecord& record) {
    QJsonObject fields;
    for (auto it = record.fields.cbegin(); it != record.fields.cend(); ++it) {
        const QJsonValue value = encodeValue(it.value());
        // The null that encodeValue returns for std::monostate marks a field with no form to send.
        // Its key is left out entirely, not sent with an empty value.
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
        // A field that cannot be read keeps its key with std::monostate as the value. It still
        // shows up when the fields are walked, while each typed getter returns nothing for it.
        record.fields.insert(it.key(), decodeValue(it.value()));
    }
    return record;
}
