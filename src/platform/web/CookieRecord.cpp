/*
 * Keeps a table of cookie descriptions in memory and mirrors it to a JSON file. The constructor
 * fills the table from the file; after that added() and removed() change it and mark it dirty, and
 * save() writes it out when it is dirty. Entries are keyed by name, domain and path exactly as the
 * cookie gives them, while domainMatches() compares domains in a normalised form.
 */
#include "platform/web/CookieRecord.h"

#include "platform/CappedFile.h"
#include "platform/JsonNumbers.h"
#include "platform/SafeFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// 100 million days either side of 1970, the range of a JavaScript date.
constexpr double kLatestMs = 8.64e15;

QString normalisedDomain(QString domain) {
    if (domain.startsWith(QLatin1Char('.'))) {
        domain.remove(0, 1);
    }
    return domain.toLower();
}

}  // namespace

bool CookieRecord::domainMatches(const QString& domain, const QString& host) {
    const QString cookieDomain = normalisedDomain(domain);
    const QString site = normalisedDomain(host);
    if (site.isEmpty() || cookieDomain.isEmpty()) {
        return false;
    }
    return cookieDomain == site || cookieDomain.endsWith(QLatin1Char('.') + site);
}

bool CookieRecord::Entry::belongsTo(const QString& host) const {
    return domainMatches(domain, host);
}

CookieRecord::CookieRecord(QString filePath) : path_(std::move(filePath)) {
    load();
}

// The domain is not normalised here, so ".example.com" and "example.com" are two entries.
CookieRecord::Key CookieRecord::keyOf(const QNetworkCookie& cookie) {
    return {QString::fromUtf8(cookie.name()), cookie.domain(), cookie.path()};
}

void CookieRecord::added(const QNetworkCookie& cookie) {
    Entry entry{QString::fromUtf8(cookie.name()), cookie.domain(),  cookie.path(), std::nullopt,
                !cookie.value().isEmpty(),        cookie.isSecure()};
    if (!cookie.isSessionCookie()) {
        entry.expires = cookie.expirationDate().toUTC();
    }
    const Key key = keyOf(cookie);
    const auto known = entries_.constFind(key);
    // A cookie set again with the same attributes leaves the record clean. As values are not kept,
    // a change from one non-empty value to another counts as no change.
    if (known != entries_.constEnd() && *known == entry) {
        return;
    }
    entries_.insert(key, entry);
    dirty_ = true;
}

void CookieRecord::removed(const QNetworkCookie& cookie) {
    if (entries_.remove(keyOf(cookie)) > 0) {
        dirty_ = true;
    }
}

void CookieRecord::load() {
    if (path_.isEmpty()) {
        return;
    }
    // A file we keep, but any file may stand at its name: what is no regular file of ours, or
    // is far larger than we write, is not read.
    const std::optional<QByteArray> bytes =
        CappedFile::read(path_, CappedFile::kRecordLimit, CappedFile::Links::followOwn);
    if (!bytes) {
        return;
    }
    // Text that is no JSON array gives an empty list, so a damaged file leaves the record empty.
    const QJsonArray list = QJsonDocument::fromJson(*bytes).array();
    for (const QJsonValue& value : list) {
        const QJsonObject object = value.toObject();
        Entry entry;
        entry.name = object.value(QStringLiteral("name")).toString();
        entry.domain = object.value(QStringLiteral("domain")).toString();
        entry.path = object.value(QStringLiteral("path")).toString();
        entry.hasValue = object.value(QStringLiteral("hasValue")).toBool();
        entry.secure = object.value(QStringLiteral("secure")).toBool();
        // The file may have been edited or damaged: a number past what a date can hold would
        // not even convert to an integer (undefined behaviour), so it counts as no date.
        const std::optional<double> expiresMs =
            JsonNumbers::finite(object.value(QStringLiteral("expires")));
        // Within this bound the cast to qint64 cannot overflow, as that type reaches about 9.2e18.
        if (expiresMs && std::fabs(*expiresMs) <= kLatestMs) {
            entry.expires =
                QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*expiresMs), Qt::UTC);
        }
        // An element that is no object ends up here with an empty name and is skipped. Of two
        // elements with the same key the later one wins. Loading does not set dirty_, so it causes
        // no write by itself.
        if (!entry.name.isEmpty()) {
            entries_.insert({entry.name, entry.domain, entry.path}, entry);
        }
    }
}

void CookieRecord::save() {
    if (!dirty_ || path_.isEmpty()) {
        return;
    }
    QJsonArray list;
    for (const Entry& entry : std::as_const(entries_)) {
        QJsonObject object{{QStringLiteral("name"), entry.name},
                           {QStringLiteral("domain"), entry.domain},
                           {QStringLiteral("path"), entry.path},
                           {QStringLiteral("hasValue"), entry.hasValue},
                           {QStringLiteral("secure"), entry.secure}};
        if (entry.expires) {
            // A double holds whole numbers exactly up to 2^53, about 9.0e15, so milliseconds
            // within kLatestMs lose nothing.
            object.insert(QStringLiteral("expires"),
                          static_cast<double>(entry.expires->toMSecsSinceEpoch()));
        }
        list.append(object);
    }
    if (!SafeFile::replace(path_, QJsonDocument(list).toJson(QJsonDocument::Compact),
                           SafeFile::Access::owner)) {
        dirty_ = false;
    }
}
