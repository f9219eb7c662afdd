#include "services/UpdateFetch.h"

#include "platform/Clock.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <coroutine>

namespace UpdateFetch {

namespace {

// Waits until the reply has finished or is gone. The manager deletes its replies when it goes
// away, and a wait that only listens for `finished` (resumed through a queued call on the
// reply) would then stay suspended for good, keeping the whole chain of callers with it.
// `finished` resumes through the event loop, so the caller never runs inside the network code;
// a destroyed reply resumes at once, as nothing later would.
class ReplyEnd {
public:
    explicit ReplyEnd(QNetworkReply* reply) : reply_(reply) {}
    ReplyEnd(const ReplyEnd&) = delete;
    ReplyEnd& operator=(const ReplyEnd&) = delete;
    ~ReplyEnd() { disconnect(); }

    bool await_ready() const noexcept { return !reply_ || reply_->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        // Shared with the connections: a queued call that arrives after the resume finds no
        // one to wake.
        auto pending = std::make_shared<std::coroutine_handle<>>(waiting);
        auto wake = [this, pending] {
            if (auto handle = std::exchange(*pending, {})) {
                disconnect();
                handle.resume();
            }
        };
        finished_ =
            QObject::connect(reply_, &QNetworkReply::finished, reply_, wake, Qt::QueuedConnection);
        destroyed_ = QObject::connect(reply_, &QObject::destroyed, wake);
    }
    // False when the reply went away before it finished.
    bool await_resume() const noexcept { return !reply_.isNull(); }

private:
    void disconnect() {
        QObject::disconnect(finished_);
        QObject::disconnect(destroyed_);
    }

    QPointer<QNetworkReply> reply_;
    QMetaObject::Connection finished_;
    QMetaObject::Connection destroyed_;
};

}  // namespace

void Handle::stop() {
    stopped = true;
    if (reply) {
        reply->abort();
    }
}

QCoro::Task<Result> run(QNetworkAccessManager& network, Clock& clock, QUrl url, QIODevice& sink,
                        qint64 cap, std::shared_ptr<Handle> handle) {
    if (handle->stopped) {
        co_return Result{Result::Outcome::stopped, {}};
    }
    QNetworkRequest request(url);
    // Release files often live behind a redirect; what arrives is verified, but never follow
    // one from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network.get(request);
    handle->reply = reply;
    // The reply is ours to delete, unless its manager took it along.
    struct Owner {
        QPointer<QNetworkReply> reply;
        ~Owner() {
            if (reply) {
                reply->deleteLater();
            }
        }
    } owner{reply};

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
