#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// What every sign-in we store in the keyring holds, in one JSON object: "access" (a non-empty
// text) and "expiry" (seconds since 2001-01-01 UTC). Each kind adds fields of its own.
struct StoredToken {
    QJsonObject item;  // the whole object, for the fields of its kind
    QString access;
    QDateTime expiry;

    // Requires a JSON object with "access" as a non-empty text and "expiry" as a finite number
    // that is a date; anything else is no sign-in.
    static std::optional<StoredToken> fromJson(const QByteArray& json);
    // The object with "access" and "expiry", for the item's other fields to join.
    static QJsonObject object(const QString& access, const QDateTime& expiry);
};
