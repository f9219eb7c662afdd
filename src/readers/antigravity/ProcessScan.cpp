/*
 * Turns process and socket listings into addresses to try. The steps chain: a process line gives
 * an id and a token, the id goes into the socket listing's arguments, that listing gives ports,
 * and the ports give addresses. Lines that don't fit are skipped silently, so unusable output ends
 * as an empty list.
 */
#include "readers/antigravity/ProcessScan.h"

#include <QRegularExpression>

namespace {

// Checks the form, not the size: a digit string too long for 64 bits passes, so listeningPorts
// still tests the conversion.
bool isDecimal(const QString& text, bool allowSign) {
    static const QRegularExpression unsignedPattern(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression signedPattern(QStringLiteral("^[+-]?[0-9]+$"));
    return (allowSign ? signedPattern : unsignedPattern).match(text).hasMatch();
}

}  // namespace

// Without -a, lsof would join the conditions with "or" and list other processes' sockets too. -nP
// keeps hosts and ports numeric; a port shown as a service name would be skipped by
// listeningPorts. -Fn puts each name on its own line starting with "n".
QStringList socketListArguments(const QString& pid) {
    return {QStringLiteral("-nP"),   QStringLiteral("-a"),           QStringLiteral("-p"), pid,
            QStringLiteral("-iTCP"), QStringLiteral("-sTCP:LISTEN"), QStringLiteral("-Fn")};
}

QList<LanguageServerProcess> languageServerProcesses(const QString& processList) {
    const QString flag = QStringLiteral("--csrf_token");
    QList<LanguageServerProcess> found;
    for (const QString& line : processList.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.contains(QStringLiteral("language_server")) || !line.contains(flag)) {
            continue;
        }
        const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The id goes to lsof as an argument: take only a plain number, never text that a
        // command line could have smuggled to the start of a line.
        if (tokens.isEmpty() || !isDecimal(tokens.first(), false)) {
            continue;
        }
        // The flag must be a whole token: "812 language_server --csrf_token abc" gives id 812 and
        // token abc, while "--csrf_token=abc" passes the text filter above but is dropped here.
        const qsizetype flagAt = tokens.indexOf(flag);
        if (flagAt < 0 || flagAt + 1 >= tokens.size()) {
            continue;
        }
        found.append({tokens.first(), tokens.at(flagAt + 1)});
    }
    return found;
}

QList<qint64> listeningPorts(const QString& socketList) {
    QList<qint64> ports;
    for (const QString& line : socketList.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1Char('n'))) {
            continue;
        }
        // The last colon is the one before the port, also for IPv6: "n[::1]:4000" gives 4000.
        const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
        if (colon < 0) {
            continue;
        }
        const QString portText = line.mid(colon + 1);
        if (!isDecimal(portText, true)) {
            continue;
        }
        bool ok = false;
        const qint64 port = portText.toLongLong(&ok);
        if (ok) {
            ports.append(port);
        }
    }
    return ports;
}

QList<QUrl> baseUrlsForPorts(const QList<qint64>& ports) {
    QList<QUrl> urls;
    for (const qint64 port : ports) {
        for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("https")}) {
            const QUrl url(scheme + QStringLiteral("://127.0.0.1:") + QString::number(port),
                           QUrl::StrictMode);
            // The port range is enforced here: QUrl rejects 70000, for example, as invalid.
            if (url.isValid() && url.port() >= 0) {
                urls.append(url);
            }
        }
    }
    return urls;
}
