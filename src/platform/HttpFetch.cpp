#include "platform/HttpFetch.h"

#include "platform/BodyDecoder.h"
#include "platform/Clock.h"
#include "platform/ReplyEnd.h"

#include <QHttp2Configuration>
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

namespace {

// Whether the reply's error only restates the answer itself, which then is whole: its HTTP
// error status (404 gives ContentNotFoundError), or a redirect it names that is not followed
// (one too many, to a place the policy refuses, or to no http or https address at all).
// Any other error once the status is in means the body broke off or could not be decoded.
bool errorIsTheAnswers(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const int error = reply.error();
    if (status >= 300 && status < 400) {
        return error == QNetworkReply::TooManyRedirectsError ||
               error == QNetworkReply::InsecureRedirectError ||
               error == QNetworkReply::ProtocolUnknownError;
    }
    return status >= 400 && ((error > 200 && error < 300) || (error > 400 && error < 500) ||
                             error == QNetworkReply::ProtocolInvalidOperationError ||
                             error == QNetworkReply::ProxyAuthenticationRequiredError);
}

// The body length the answer declared, the length of what came off the connection (we decode
// ourselves): none for answers that carry no body or whose body Qt drops (a redirect).
std::optional<qint64> declaredLength(const QNetworkReply& reply, const QByteArray& verb,
                                     int status) {
    if (!reply.hasRawHeader("Content-Length") || verb == "HEAD" || status == 204 ||
        (status >= 300 && status < 400)) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 length = reply.rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && length >= 0 ? std::optional(length) : std::nullopt;
}

}  // namespace

bool answerCameWhole(const QNetworkReply& reply, const QByteArray& verb, qint64 received,
                     const BodyDecoder* decoder) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto length = declaredLength(reply, verb, status);
    return (!length || *length == received) && (!decoder || decoder->whole());
}

LastHop::LastHop(const QNetworkReply& reply) : reply_(reply) {
    QObject::connect(&reply, &QNetworkReply::redirected, &reply,
                     [waiting = waiting_] { *waiting = true; });
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply,
                     [waiting = waiting_] { *waiting = false; });
}

bool LastHop::answered() const {
    return !*waiting_ && reply_.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

QCoro::Task<HttpResponse> httpFetch(QNetworkAccessManager& network, QNetworkRequest request,
                                    Clock& clock, HttpFetchOptions options) {
    if (!request.attribute(QNetworkRequest::RedirectPolicyAttribute).isValid()) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    }
    // Asking for the encodings ourselves keeps Qt from decoding the answer: its decoding can't
    // tell a compressed stream that stops halfway from a whole one, and it hides the length
    // that came, so a cut answer would read as whole. Ours decodes no further than the cap.
    if (!request.hasRawHeader("Accept-Encoding")) {
        request.setRawHeader("Accept-Encoding", BodyDecoder::kAcceptedEncodings);
    }
    // HTTP/2 lets the server send as much as the windows we grant, and Qt grants them as it
    // receives, not as we read: with its default windows (tens of MiB) a fast server fills the
    // memory before our cut-off is heard. Small windows make its network thread pause for us.
    QHttp2Configuration http2 = request.http2Configuration();
    http2.setSessionReceiveWindowSize(kHttp2WindowBytes);
    http2.setStreamReceiveWindowSize(kHttp2WindowBytes);
    request.setHttp2Configuration(http2);
    QNetworkReply* reply = options.body.isEmpty() && options.verb == "GET"
                               ? network.get(request)
                               : network.sendCustomRequest(request, options.verb, options.body);
    // Qt reads from the connection only while this much waits unread, so the cap below bounds
    // memory and not just what we keep.
    reply->setReadBufferSize(kHttpReadBufferBytes);
    const ReplyOwner owner{reply};
    const LastHop lastHop(*reply);

    struct State {
        QByteArray body;
        qint64 received = 0;  // as it came off the connection, before decoding
        std::unique_ptr<BodyDecoder> decoder;
        bool timedOut = false;
        bool oversized = false;
        bool undecodable = false;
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
        // An aborted reply is closed: there is nothing more to read.
        if (state->oversized || state->undecodable || !reply->isOpen()) {
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty()) {
            return;
        }
        state->received += chunk.size();
        if (!state->decoder) {
            state->decoder =
                std::make_unique<BodyDecoder>(reply->rawHeader("Content-Encoding"), cap);
        }
        const BodyDecoder::State decoded = state->decoder->feed(chunk, state->body);
        if (decoded != BodyDecoder::State::going) {
            (decoded == BodyDecoder::State::overLimit ? state->oversized : state->undecodable) =
                true;
            state->body.clear();
            reply->abort();
        }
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

    bool replyLives = co_await ReplyEnd(reply);
    while (replyLives && !reply->isFinished() && errorIsTheAnswers(*reply)) {
        replyLives = co_await ReplyEnd(reply);
    }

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
    if (state->undecodable) {
        response.errorText = QStringLiteral("the answer could not be decoded");
        co_return response;
    }
    if (!lastHop.answered()) {
        response.errorText = reply->errorString();
        co_return response;
    }
    // An answer that broke off or could not be decoded is no answer, whatever its status
    // said: part of a body is not the body.
    if (reply->error() != QNetworkReply::NoError && !errorIsTheAnswers(*reply)) {
        response.errorText =
            reply->error() == QNetworkReply::UnknownContentError
                ? QStringLiteral("the answer could not be decoded")
                : QStringLiteral("the answer broke off: %1").arg(reply->errorString());
        co_return response;
    }
    if (!answerCameWhole(*reply, options.verb, state->received, state->decoder.get())) {
        response.errorText = QStringLiteral("the answer was cut short");
        co_return response;
    }
    response.outcome = HttpResponse::Outcome::answered;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = std::move(state->body);
    for (const auto& pair : reply->rawHeaderPairs()) {
        response.headers.append({pair.first, pair.second});
    }
    co_return response;
}
