#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Reading the language server out of the system's process and socket listings. Pure text
// functions; the programs are run by GeminiProvider.

// The process listing and the socket listing, as run for the scan.
inline const QString kProcessListProgram = QStringLiteral("ps");
inline const QStringList kProcessListArguments{QStringLiteral("-axo"),
                                               QStringLiteral("pid=,args=")};
inline const QString kSocketListProgram = QStringLiteral("lsof");
QStringList socketListArguments(const QString& pid);

// A process line that looks like the language server: its id and the CSRF token given on its
// command line.
struct LanguageServerProcess {
    QString pid;
    QString csrfToken;
    friend bool operator==(const LanguageServerProcess&, const LanguageServerProcess&) = default;
};

// From `ps -axo pid=,args=` output: every line naming "language_server" and "--csrf_token",
// whose first field is a process id and whose first "--csrf_token" is followed by a separate
// value, in output order.
QList<LanguageServerProcess> languageServerProcesses(const QString& processList);

// From `lsof -Fn` output: the port of every "n" line (the text after its last ":"), in printed
// order, repeats kept. Lines whose port isn't a decimal number are skipped.
QList<qint64> listeningPorts(const QString& socketList);

// Two addresses per port, plain then TLS, always on 127.0.0.1 whatever address the socket was
// bound on. Ports that make no valid address are left out.
QList<QUrl> baseUrlsForPorts(const QList<qint64>& ports);
