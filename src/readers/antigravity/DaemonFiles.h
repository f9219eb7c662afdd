#pragma once

#include "readers/antigravity/LanguageServerCandidates.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The language server's information files ("ls_<anything>.json" in Antigravity's daemon
// folders), the fallback when the process scan finds nothing. Blocking file work: run it off the
// main thread.

// One information file: the server's process id, its plain-HTTP loopback port and its token.
struct AntigravityDaemon {
    qint32 pid = 0;
    qint64 httpPort = 0;
    QString csrfToken;

    // Fails unless all three members are there with the right types: whole numbers, the pid
    // within 32 bits signed, and a text token.
    static std::optional<AntigravityDaemon> decode(const QByteArray& json);
};

// ".gemini/antigravity/daemon" and ".gemini/antigravity-ide/daemon" under `home`, in this order.
QStringList daemonDirectories(const QString& home);

// The folder's direct entries named "ls_" + anything + ".json" (the extension exactly in lower
// case), hidden ones included, in listing order; empty when the folder can't be listed.
QList<QFileInfo> listDaemonFiles(const QString& folder);

// True when a was modified later than b; a date that can't be read counts as the earliest.
bool newestFirstByModificationDate(const QFileInfo& a, const QFileInfo& b);

// Whether a process with this id exists and may be signalled by us (the signal-0 probe).
bool processIsAlive(qint64 pid);

// The newest readable information file in `folders` whose process is alive: its plain-HTTP
// address and token. Files of equal date keep their folder and listing order.
std::optional<LanguageServerCandidates> findDaemonInFiles(
    const QStringList& folders, const std::function<bool(qint64)>& isAlive = processIsAlive);
