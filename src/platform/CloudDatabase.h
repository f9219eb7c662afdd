#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

// One field of a cloud record. A kind we never write (a list, a location, an asset) reads as
// `std::monostate`, so asking for any kind finds nothing there.
using CloudValue = std::variant<std::monostate, QString, qint64, double, QByteArray, QDateTime>;

// A record of the cloud database: its name (unique in its zone), its type and its fields.
struct CloudRecord {
    QString name;
    QString type;
    QMap<QString, CloudValue> fields;

    // The field when it holds that kind; any other kind reads as absent.
    std::optional<QString> text(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    // A 64-bit integer or a floating-point number.
    std::optional<double> number(const QString& key) const;
    std::optional<QByteArray> bytes(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
};

// Why a cloud call did not succeed. `reason` is for people: what the service's error code means,
// or the HTTP status; never words taken from an answer, which may quote the request. It never
// holds a key or a token.
struct CloudError {
    enum class Kind {
        notConfigured,  // no address, container, environment or API key is set, or the user
                        // has not been through the welcome yet
        noAccount,      // no account token is stored, or the service refused it
        notFound,       // the service answered that the record does not exist
        failed,         // anything else: no answer, a time-out, an HTTP error, an unreadable answer
    };
    Kind kind = Kind::failed;
    QString reason;
};

struct CloudLookup {
    std::optional<CloudRecord> record;  // set on success
    std::optional<CloudError> error;    // set on failure
};

// The user's and the maker's records in the cloud: a public database every copy of the
// application reads (and writes into with an account) and the user's own private one. All calls
// start and finish on the main thread and never throw.
class CloudDatabase {
public:
    enum class Scope { publicData, privateData };

    virtual ~CloudDatabase() = default;

    // Whether the database is set up and may be used (the welcome has been finished or
    // skipped); when it is not, no call contacts anything.
    virtual bool configured() const = 0;
    // Nothing when an account token is stored and the service accepts it.
    virtual QCoro::Task<std::optional<CloudError>> accountStatus() = 0;
    // The record of that name in the default zone.
    virtual QCoro::Task<CloudLookup> lookup(Scope scope, QString recordName) = 0;
    // Saves the records in the default zone in one atomic request, each replacing whatever the
    // server holds under its name. Nothing on success.
    virtual QCoro::Task<std::optional<CloudError>> save(Scope scope,
                                                        QList<CloudRecord> records) = 0;
};
