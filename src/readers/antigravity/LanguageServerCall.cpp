#include "readers/antigravity/LanguageServerCall.h"

#include "platform/Clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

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

    // Deleted later: this coroutine resumes inside the reply's own finished signal.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        session.post(request, body), [](QNetworkReply* r) { r->deleteLater(); });
    // Past the time-out the call is aborted, which finishes the reply with an error.
    QNetworkReply* pending = reply.get();
    clock.callAfter(kTimeoutSeconds, pending, [pending] {
        if (pending->isRunning()) {
            pending->abort();
        }
    });
    co_await qCoro(pending).waitForFinished();

    Answer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        answer.status = status.toInt();
        answer.body = reply->readAll();
    } else if (reply->error() != QNetworkReply::NoError) {
        answer.transportError = true;
    } else {
        answer.body = reply->readAll();
    }
    co_return answer;
}
