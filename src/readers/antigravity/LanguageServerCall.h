#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

class Clock;
class QNetworkAccessManager;

// One unary Connect call (JSON, HTTP POST) to the Antigravity language server's
// LanguageServerService.
struct LanguageServerCall {
    // The seconds a call may take before it is given up as a transport error.
    static constexpr double kTimeoutSeconds = 5;

    // What came back: either a transport failure (refused, timed out, TLS refused, ...), or an
    // answer with its HTTP status (0 when it was not an HTTP answer) and body.
    struct Answer {
        bool transportError = false;
        int status = 0;
        QByteArray body;
    };

    // `base` with "/exa.language_server_pb.LanguageServerService/<method>" appended.
    static QUrl methodUrl(const QUrl& base, const QString& method);

    static QCoro::Task<Answer> post(QNetworkAccessManager& session, Clock& clock, QUrl base,
                                    QString method, QString csrfToken, QByteArray body);
};
