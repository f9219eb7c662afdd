#include "platform/HttpFetch.h"

#include "platform/Clock.h"
#include "platform/ReplyEnd.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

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
    // Qt reads from the connection only while this much waits unread, so the cap below bounds
    // memory and not just what we keep.
    reply->setReadBufferSize(kHttpReadBufferBytes);
    const ReplyOwner owner{reply};

    struct State {
        QByteArray body;
        bool timedOut = false;
        bool oversized = false;
    };
    auto state = std::make_shared<State>();
    // A deadline on the whole exchange: an answer that trickles in never ends otherwise.
    clock.callAfter(options.timeoutSeconds, reply, [reply, state] {
        if (!reply->isFinished()) {
            state->timedOut = true;
            reply->abort();
        }
    });
    const qint64 cap = options.maxBodyBytes;
    auto drain = [reply, state, cap] {
        if (state->oversized) {
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (state->body.size() + chunk.size() > cap) {
            state->oversized = true;
            state->body.clear();
            reply->abort();
            return;
        }
        state->body += chunk;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    // A declared length over the cap is refused before anything is read.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, state, cap](qint64, qint64 total) {
                         if (total > cap && !reply->isFinished()) {
                             state->oversized = true;
                             reply->abort();
                         }
                     });

    const bool replyLives = co_await ReplyEnd(reply);

    HttpResponse response;
    if (state->timedOut) {
        response.outcome = HttpResponse::Outcome::timedOut;
        response.errorText = QStringLiteral("timed out");
        co_return response;
    }
    if (!replyLives) {
        response.errorText = QStringLiteral("the request was cancelled");
        co_return response;
    }
    drain();  // whatever came with the end of the answer
    if (state->oversized) {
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
    response.body = std::move(state->body);
    for (const auto& pair : reply->rawHeaderPairs()) {
        response.headers.append({pair.first, pair.second});
    }
    co_return response;
}
