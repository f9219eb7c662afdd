#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The stored Google sign-in for Antigravity: one JSON object {"access", "refresh" (left out when
// there is none), "expiry" (seconds since 2001-01-01 UTC)} in the keyring item.
struct GoogleCredentials {
    QString access;
    std::optional<QString> refresh;
    QDateTime expiry;

    QByteArray toJson() const;
    // Requires "access" as a non-empty text and "expiry" as a finite number that is a date;
    // "refresh" is taken when it is a non-empty text. Anything else is no sign-in.
    static std::optional<GoogleCredentials> fromJson(const QByteArray& json);

    friend bool operator==(const GoogleCredentials&, const GoogleCredentials&) = default;
};
