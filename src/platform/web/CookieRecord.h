#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QNetworkCookie>
#include <QString>

#include <optional>
#include <tuple>

// What we know of the cookies in the shared web profile, kept by ourselves because QtWebEngine
// never reports the cookies it reloads from disk after a restart. It holds no cookie values (only
// whether a value is there), so the file it is saved in carries no secrets.
class CookieRecord {
public:
    struct Entry {
        QString name;
        QString domain;  // as the cookie has it, possibly with a leading dot
        QString path;
        std::optional<QDateTime> expires;  // absent: ends with the browsing session
        bool hasValue = false;
        bool secure = false;

        // Whether this cookie belongs to `host` itself or one of its subdomains.
        bool belongsTo(const QString& host) const;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // `filePath` empty: kept in memory only.
    explicit CookieRecord(QString filePath = {});

    void added(const QNetworkCookie& cookie);
    void removed(const QNetworkCookie& cookie);
    QList<Entry> entries() const { return entries_.values(); }

    // Writes the record when it changed since the last save.
    void save();

    // Whether `domain` (a cookie domain, possibly with a leading dot) is `host` or a subdomain
    // of it, compared as host names (case-insensitive, whole labels only).
    static bool domainMatches(const QString& domain, const QString& host);

private:
    using Key = std::tuple<QString, QString, QString>;
    static Key keyOf(const QNetworkCookie& cookie);
    void load();

    QString path_;
    QMap<Key, Entry> entries_;
    bool dirty_ = false;
};
