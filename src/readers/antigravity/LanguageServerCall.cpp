/*
 * Sends a single POST to the language server and reduces the outcome to a transport failure or a
 * status with a body. The request is built on methodUrl and carries the CSRF token; the wait is
 * bounded by kTimeoutSeconds. A status such as 500 is an ordinary answer here, left for the caller
 * to judge.
 */
#include "readers/antigravity/LanguageServerCall.h"

#include "platform/Clock.h"
#include "platform/HttpFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

// The base must not end in a slash, or the path would start with two.
QUrl LanguageServerCall::methodUrl(const QUrl& base, const QString& method) {
    return QUrl(base.toString(QUrl::FullyEncoded) +
                    QStringLiteral("/exa.language_server_pb.LanguageServerService/") + method,
                QUrl::StrictMode);
}

QCoro::Task<LanguageServerCall::Answer> LanguageServerCall::post(QNetworkAccessManager& session,
                                                                 Clock& clock, QUrl base,
                                                                 QString method, QString csrfToken,
                                                                 QByteArray body) {
    QNetworkRequest request(methodUrl(base, method));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("Connect-Protocol-Version"), QByteArrayLiteral("1"));
    request.setRawHeader(QByteArrayLiteral("X-Codeium-Csrf-Token"), csrfToken.toUtf8());

    const HttpResponse response = co_await httpFetch(
        session, request, clock, HttpFetchOptions{"POST", body, kTimeoutSeconds});
    Answer answer;
    // On a transport failure, status and body keep their defaults of 0 and empty.
    if (!response.answered()) {
        answer.transportError = true;
    } else {
        answer.status = response.status;
        answer.body = response.body;
    }
    co_return answer;
}
