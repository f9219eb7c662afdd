#include "services/UpdateFetch.h"

#include "platform/Clock.h"
#include "platform/HttpFetch.h"
#include "platform/ReplyEnd.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>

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
    QNetworkReply* reply = network.get(request);
    // Qt reads on only while this little waits unread: memory stays small whatever comes.
    reply->setReadBufferSize(kHttpReadBufferBytes);
    handle->reply = reply;
    const ReplyOwner owner{reply};

    struct State {
        qint64 received = 0;
        QDateTime lastData;
        Result::Outcome cutOff = Result::Outcome::complete;
        bool writeFailed = false;
    };
    auto state = std::make_shared<State>();
    state->lastData = clock.now();
    auto drain = [reply, state, &sink, cap] {
        const QByteArray chunk = reply->readAll();
        state->received += chunk.size();
        if (state->received > cap) {
            state->cutOff = Result::Outcome::tooLarge;
            reply->abort();
        } else if (sink.write(chunk) != chunk.size()) {
            state->writeFailed = true;
            reply->abort();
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
    if (state->writeFailed) {
        co_return Result{
            Result::Outcome::failed,
            QStringLiteral("The update could not be saved: %1").arg(sink.errorString())};
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        const QString reason =
            status ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
        co_return Result{
            Result::Outcome::failed,
            QStringLiteral("The update server could not be reached (%1).").arg(reason)};
    }
    co_return Result{Result::Outcome::complete, {}};
}

}  // namespace UpdateFetch
