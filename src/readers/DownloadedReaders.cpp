/*
 * Turns downloaded texts into readers by tool id and keeps them in a map behind a mutex. Decoding
 * touches no shared state, and lookups leave with their own copy.
 */
#include "readers/DownloadedReaders.h"

#include <QJsonDocument>
#include <QMutexLocker>

QMap<QString, RemoteReader> decodeReaders(const QMap<QString, QString>& texts) {
    QMap<QString, RemoteReader> readers;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(it.value().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            continue;
        }
        if (auto reader = RemoteReader::decode(document.object())) {
            readers.insert(it.key(), *reader);
        }
    }
    return readers;
}

std::optional<RemoteReader> DownloadedReaders::enabled(const QString& toolId) const {
    std::optional<RemoteReader> reader;
    {
        // Held just for the copy, so a replace() right after cannot change the reader being
        // checked below.
        QMutexLocker locker(&lock_);
        const auto it = readers_.constFind(toolId);
        if (it != readers_.constEnd()) {
            reader = *it;
        }
    }
    if (!reader || !reader->enabled) {
        return std::nullopt;
    }
    return reader;
}

void DownloadedReaders::replace(const QMap<QString, RemoteReader>& readers) {
    QMutexLocker locker(&lock_);
    // Nothing is merged: a tool missing from the new map loses the reader it had.
    readers_ = readers;
}

void DownloadedReaders::install(const QMap<QString, QString>& texts) {
    replace(decodeReaders(texts));
}
