#include "services/UpdateFetch.h"

#include "platform/BodyDecoder.h"
#include "platform/Clock.h"
#include "platform/HttpFetch.h"
#include "platform/ReplyEnd.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>

namespace {

// A compressed piece is decoded this much at a time before it goes to the sink: one that
// unpacks to far more than it weighs (deflate reaches about 1000 to 1) never sits in memory
// whole.
constexpr qsizetype kDecodeSliceBytes = 4 * 1024;

}  // namespace

namespace UpdateFetch {

void Handle::stop() {
    stopped = true;
    if (reply) {
        reply->abort();
    }
}

QCoro::Task<Result> run(QNetworkAccessManager& network, Clock& clock, QUrl url, QIODevice& sink,
                        qint64 cap, double deadlineSeconds, std::shared_ptr<Handle> handle) {
    if (handle->stopped) {
        co_return Result{Result::Outcome::stopped, {}};
    }
    QNetworkRequest request(url);
    // Release files often live behind a redirect; what arrives is verified, but never follow
    // one from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Decoded by us, as every request is: Qt's decoding reads a compressed answer that stops
    // halfway as whole.
    request.setRawHeader("Accept-Encoding", BodyDecoder::kAcceptedEncodings);
    QNetworkReply* reply = network.get(request);
    // Qt reads on only while this little waits unread: memory stays small whatever comes.
    reply->setReadBufferSize(kHttpReadBufferBytes);
    handle->reply = reply;
    const ReplyOwner owner{reply};
    const LastHop lastHop(*reply);

    struct State {
        qint64 received = 0;  // as it came off the connection, before decoding
        std::unique_ptr<BodyDecoder> decoder;
        QDateTime lastData;
        Result::Outcome cutOff = Result::Outcome::complete;
        bool writeFailed = false;
        bool undecodable = false;
    };
    auto state = std::make_shared<State>();
    state->lastData = clock.now();
    auto drain = [reply, state, &sink, cap] {
        if (state->cutOff != Result::Outcome::complete || state->writeFailed ||
            state->undecodable) {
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
        for (qsizetype at = 0; at < chunk.size(); at += kDecodeSliceBytes) {
            QByteArray decoded;
            const BodyDecoder::State result = state->decoder->feed(
                QByteArrayView(chunk).sliced(at, std::min(kDecodeSliceBytes, chunk.size() - at)),
                decoded);
            if (result == BodyDecoder::State::overLimit) {
                state->cutOff = Result::Outcome::tooLarge;
            } else if (result == BodyDecoder::State::undecodable) {
                state->undecodable = true;
            } else if (sink.write(decoded) != decoded.size()) {
                state->writeFailed = true;
            } else {
                continue;
            }
            reply->abort();
            return;
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&clock, state, drain] {
        state->lastData = clock.now();
        drain();
    });
    auto watchdog = clock.repeat(kIdleSeconds / 6, reply, [&clock, reply, state] {
        if (!reply->isFinished() && state->lastData.msecsTo(clock.now()) >= kIdleSeconds * 1000) {
            state->cutOff = Result::Outcome::timedOut;
            reply->abort();
        }
    });
    // A server that keeps sending a byte now and then never goes idle.
    clock.callAfter(deadlineSeconds, reply, [reply, state] {
        if (!reply->isFinished()) {
            state->cutOff = Result::Outcome::timedOut;
            reply->abort();
        }
    });
    const bool replyLives = co_await ReplyEnd(reply);
    watchdog->stop();
    if (handle->stopped) {
        co_return Result{Result::Outcome::stopped, {}};
    }
    if (!replyLives) {
        co_return Result{Result::Outcome::failed,
                         QStringLiteral("The update server could not be reached.")};
    }
    if (state->cutOff == Result::Outcome::complete && reply->error() == QNetworkReply::NoError) {
        drain();  // whatever came with the end of the answer
    }
    if (state->cutOff == Result::Outcome::tooLarge) {
        co_return Result{Result::Outcome::tooLarge, {}};
    }
    if (state->cutOff == Result::Outcome::timedOut) {
        co_return Result{Result::Outcome::timedOut,
                         QStringLiteral("The update server did not answer in time.")};
    }
    if (state->undecodable) {
        co_return Result{Result::Outcome::failed,
                         QStringLiteral("The update server's answer could not be decoded.")};
    }
    if (state->writeFailed) {
        co_return Result{
            Result::Outcome::failed,
            QStringLiteral("The update could not be saved: %1").arg(sink.errorString())};
    }
    // The words follow the last address a redirect led to: one followed is no answer.
    if (!lastHop.answered()) {
        co_return Result{Result::Outcome::failed,
                         reply->error() == QNetworkReply::SslHandshakeFailedError
                             ? QStringLiteral("The update server could not be reached securely "
                                              "(%1).")
                                   .arg(reply->errorString())
                             : QStringLiteral("The update server could not be reached (%1).")
                                   .arg(reply->errorString())};
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status <= 399) {
        // A redirect that is the last answer is one not followed.
        switch (reply->error()) {
            case QNetworkReply::InsecureRedirectError:
                co_return Result{Result::Outcome::failed,
                                 QStringLiteral("The update server sent Meterwick to a less safe "
                                                "address, which it won't follow.")};
            case QNetworkReply::TooManyRedirectsError:
                co_return Result{
                    Result::Outcome::failed,
                    QStringLiteral("The update server redirected Meterwick too many times.")};
            default:
                co_return Result{Result::Outcome::failed,
                                 QStringLiteral("The update server answered with a redirect "
                                                "Meterwick can't follow (HTTP %1).")
                                     .arg(status)};
        }
    }
    if (status < 200 || status > 299) {
        co_return Result{
            Result::Outcome::failed,
            QStringLiteral("The update server answered with an error (HTTP %1).").arg(status)};
    }
    // The server answered, so an error now is the connection ending partway through the body (a
    // dropped line, a proxy giving up): the answer came, but not whole.
    if (reply->error() != QNetworkReply::NoError ||
        !answerCameWhole(*reply, "GET", state->received, state->decoder.get())) {
        co_return Result{Result::Outcome::failed,
                         QStringLiteral("The update server's answer was cut short.")};
    }
    co_return Result{Result::Outcome::complete, {}};
}

}  // namespace UpdateFetch
