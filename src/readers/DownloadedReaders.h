#pragma once

#include "readers/RemoteReader.h"

#include <QMap>
#include <QMutex>
#include <QString>

#include <optional>

// The readers among downloaded JSON texts (tool id to text) that decode; the others are left
// out, so those tools keep their built-in mapping.
QMap<QString, RemoteReader> decodeReaders(const QMap<QString, QString>& texts);

// The delivered readers by tool, replaced only as a whole. The application makes one and hands
// it to every reader that may use one; readers look it up from concurrent reads while the remote
// rules replace it, so every call is safe from any thread.
class DownloadedReaders {
public:
    // A copy of the tool's reader when there is one and it is enabled.
    std::optional<RemoteReader> enabled(const QString& toolId) const;
    void replace(const QMap<QString, RemoteReader>& readers);
    // Decodes the texts, then swaps them in: readers wait on the lock only for the swap.
    void install(const QMap<QString, QString>& texts);

private:
    mutable QMutex lock_;
    QMap<QString, RemoteReader> readers_;
};
