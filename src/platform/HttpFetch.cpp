#include "platform/HttpFetch.h"

#include "platform/Clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QCoro::Task<HttpResponse> httpFetch(QNetworkAccessManager& network, QNetworkRequest request,
                                    Clock& clock, HttpFetchOptions options) {
    if (!request.attribute(QNetworkRequest::RedirectPolicyAttribute).isValid()) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    }
    QNetworkReply* reply = options.body.isEmpty() && options.verb == "GET"
                               ? network.get(request)
                               : network.sendCustomRequest(request, options.verb, options.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });

    struct Flags {
        bool timedOut = false;
        bool oversized = false;
    };
    auto flags = std::make_shared<Flags>();
    clock.callAfter(options.timeoutSeconds, reply, [reply, flags] {
        if (!reply->isFinished()) {
            flags->timedOut = true;
            reply->abort();
        }
    });
    const qint64 cap = options.maxBodyBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, flags, cap](qint64 received, qint64 total) {
                         if ((received > cap || total > cap) && !reply->isFinished()) {
                             flags->oversized = true;
                             reply->abort();
                         }
                     });

    if (!reply->isFinished()) {
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    }

    HttpResponse response;
    if (flags->timedOut) {
        response.outcome = HttpResponse::Outcome::timedOut;
        response.errorText = QStringLiteral("timed out");
        co_return response;
    }
    if (flags->oversized) {
        response.outcome = HttpResponse::Outcome::tooLarge;
        response.errorText = QStringLiteral("answer too large");
        co_return response;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        response.errorText = reply->errorString();
        co_return response;
    }
    response.outcome = HttpResponse::Outcome::answered;
    response.status = status.toInt();
    response.body = reply->readAll();
    if (response.body.size() > cap) {
        response = HttpResponse{
            HttpResponse::Outcome::tooLarge, 0, {}, QStringLiteral("answer too large"), {}};
        co_return response;
    }
    for (const auto& pair : reply->rawHeaderPairs()) {
        response.headers.append({pair.first, pair.second});
    }
    co_return response;
}
