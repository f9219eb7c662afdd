/*
 * Finds a running language server from the information files it leaves on disk. findDaemonInFiles
 * gathers the matching files of all folders, sorts them newest first and takes the first that can
 * be read and decoded, has a live process and gives a valid address. A file that fails any step is
 * passed over for the next older one.
 */
#include "readers/antigravity/DaemonFiles.h"

#include "platform/CappedFile.h"
#include "platform/JsonNumbers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include <signal.h>

namespace {

// Rejects fractions instead of rounding: 8080.0 passes and 8080.5 doesn't. The bounds, both
// inclusive, are tested before the cast because converting a double outside the target's range is
// undefined.
std::optional<qint64> wholeNumber(const QJsonValue& value, double lowest, double highest) {
    const std::optional<double> number = JsonNumbers::finite(value);
    if (!number || std::floor(*number) != *number || *number < lowest || *number > highest) {
        return std::nullopt;
    }
    return static_cast<qint64>(*number);
}

// An unreadable date becomes a time far before any real one, so the sort has a value to compare
// for every file and puts such files last.
QDateTime modificationDate(const QFileInfo& file) {
    const QDateTime date = file.lastModified();
    return date.isValid()
               ? date.toUTC()
               : QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 2, Qt::UTC);
}

}  // namespace

std::optional<AntigravityDaemon> AntigravityDaemon::decode(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    // Whole numbers beyond 2^53 don't survive a double; nothing real comes near that.
    constexpr double kLargest = 9007199254740992.0;
    const auto pid =
        wholeNumber(object.value(QStringLiteral("pid")), std::numeric_limits<qint32>::min(),
                    std::numeric_limits<qint32>::max());
    const auto port = wholeNumber(object.value(QStringLiteral("httpPort")), -kLargest, kLargest);
    const QJsonValue token = object.value(QStringLiteral("csrfToken"));
    if (!pid || !port || !token.isString()) {
        return std::nullopt;
    }
    return AntigravityDaemon{static_cast<qint32>(*pid), *port, token.toString()};
}

QStringList daemonDirectories(const QString& home) {
    return {home + QStringLiteral("/.gemini/antigravity/daemon"),
            home + QStringLiteral("/.gemini/antigravity-ide/daemon")};
}

QList<QFileInfo> listDaemonFiles(const QString& folder) {
    const QDir dir(folder);
    QList<QFileInfo> files;
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        // Only the name is tested, so a folder or special file that matches is listed too. The
        // suffix is what follows the last dot: "ls_a.b.json" passes.
        if (entry.fileName().startsWith(QStringLiteral("ls_")) &&
            entry.suffix() == QStringLiteral("json")) {
            files.append(entry);
        }
    }
    return files;
}

bool newestFirstByModificationDate(const QFileInfo& a, const QFileInfo& b) {
    return modificationDate(a) > modificationDate(b);
}

bool processIsAlive(qint64 pid) {
    // kill() reads 0 and negative ids as process groups, which would "find" a server for any
    // file with such an id.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) {
        return false;
    }
    // Signal 0 delivers nothing and just runs the checks. A process we may not signal makes the
    // call fail and so counts as not alive.
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

std::optional<LanguageServerCandidates> findDaemonInFiles(
    const QStringList& folders, const std::function<bool(qint64)>& isAlive) {
    QList<QFileInfo> files;
    for (const QString& folder : folders) {
        files += listDaemonFiles(folder);
    }
    // Sorted after joining, so age counts across folders: a file from 11:00 in the second folder
    // is tried before one from 10:00 in the first.
    std::stable_sort(files.begin(), files.end(), newestFirstByModificationDate);

    for (const QFileInfo& file : files) {
        const std::optional<QByteArray> bytes =
            CappedFile::read(file.filePath(), CappedFile::kDaemonLimit);
        if (!bytes) {
            continue;
        }
        const auto daemon = AntigravityDaemon::decode(*bytes);
        if (!daemon || !isAlive(daemon->pid)) {
            continue;
        }
        const QUrl base(QStringLiteral("http://127.0.0.1:") + QString::number(daemon->httpPort),
                        QUrl::StrictMode);
        // decode accepts ports far outside the real range; one such as 70000 makes the address
        // invalid and is dropped here.
        if (!base.isValid()) {
            continue;
        }
        return LanguageServerCandidates{{base}, daemon->csrfToken};
    }
    return std::nullopt;
}
