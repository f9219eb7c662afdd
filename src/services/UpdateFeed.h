#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class SigningKey;

// One release offered by the update feed.
struct UpdateItem {
    QString version;       // shown to the user
    qint64 build = 0;      // compared with ours
    QUrl url;              // the file to download
    qint64 length = 0;     // its exact size in bytes
    QByteArray signature;  // ed25519 over the whole file, 64 bytes
    QUrl page;             // the release's web page
};

// The signed update feed: a JSON object {"items": [ … ]} whose items carry `version`, `build`,
// `url`, `length`, `signature` (base64) and `page`, and beside it a detached signature (base64
// ed25519 over the exact feed bytes). The signature is checked before a byte is parsed.
namespace UpdateFeed {

inline constexpr qint64 kMaxFeedBytes = 1024 * 1024;
inline constexpr qint64 kMaxSignatureBytes = 1024;
inline constexpr qint64 kMaxUpdateBytes = 512LL * 1024 * 1024;

struct Reading {
    std::optional<UpdateItem> update;  // the newest item with a greater build, if any
    QString error;                     // why the feed was refused; empty when it was read
};

// Only a build greater than `ourBuild` is an update, so a replayed older feed offers nothing.
Reading read(const QByteArray& feed, const QByteArray& signature, const SigningKey& key,
             qint64 ourBuild);

}  // namespace UpdateFeed
