#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The application's own stored sign-in for one tool. It lives only in the Secret Service (see
// OAuthLoginKeyring) and in memory; never in settings, files, logs or shown texts.
struct OAuthLogin {
    QString access;   // sent as the bearer token
    QString refresh;  // gets a new access token
    QDateTime expiry;
    std::optional<QString> account;  // ChatGPT only
    std::optional<QString> plan;     // ChatGPT only

    friend bool operator==(const OAuthLogin&, const OAuthLogin&) = default;

    // One JSON object with "access", "refresh", "expiry" (seconds since 2001-01-01 UTC, with
    // fraction), and "account" and "plan" when present.
    QByteArray toJson() const;
    // Requires "access" and "refresh" as non-empty texts and "expiry" as a finite number;
    // "account" and "plan" are taken when they are texts; other keys are ignored.
    static std::optional<OAuthLogin> fromJson(const QByteArray& json);
};

// A value we may put into an HTTP header: non-empty, printable ASCII only. Tokens from a
// server that break this are refused rather than sent.
bool isHeaderSafe(const QString& value);
