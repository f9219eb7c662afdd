#include "readers/DownloadedReaders.h"

#include <QJsonDocument>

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

void installReaders(const QMap<QString, QString>& texts) {
    RemoteReader::replaceReaders(decodeReaders(texts));
}
