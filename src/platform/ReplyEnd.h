#pragma once

#include <QNetworkReply>
#include <QPointer>

#include <coroutine>
#include <memory>

// Waits until the reply has finished, has reported an error or is gone. The manager deletes its
// replies when it goes away, and a wait that only listens for `finished` (resumed through a
// queued call on the reply) would then stay suspended for good, keeping the whole chain of
// callers with it. An error ends the wait too: after one that is not the answer's own (the
// connection broke, the reply was aborted) no more of the body comes, so the caller can judge
// what it has without waiting for Qt to wind the reply up. A reply that has not finished after
// the wait has reported an error; one that only reflects the answer's HTTP status (404) comes
// before the body, and a caller that wants such an answer whole waits again.
// `finished` and errors resume through the event loop, so the caller never runs inside the
// network code; a destroyed reply resumes at once, as nothing later would.
//
// Main thread only: every wait is known, so that the application can end them all while it
// quits (endEveryWait).
class ReplyEnd {
public:
    explicit ReplyEnd(QNetworkReply* reply) : reply_(reply) {}
    ReplyEnd(const ReplyEnd&) = delete;
    ReplyEnd& operator=(const ReplyEnd&) = delete;
    ~ReplyEnd() { disconnect(); }

    // For the end of the application, before anything a waiting caller resumes into is freed:
    // aborts every reply still waited for, and every one asked for from now on, and lets each
    // waiting caller go on until none waits on a reply. A manager destroyed later (it finishes
    // its replies then) so finds no one to resume into an object already gone.
    static void endEveryWait();
    // How many waits are under way (for tests).
    static qsizetype waitCount();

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
        failed_ = QObject::connect(reply_, &QNetworkReply::errorOccurred, reply_, wake,
                                   Qt::QueuedConnection);
        destroyed_ = QObject::connect(reply_, &QObject::destroyed, wake);
        enlist();
    }
    // False when the reply went away before it finished.
    bool await_resume() const noexcept { return !reply_.isNull(); }

private:
    void disconnect() {
        QObject::disconnect(finished_);
        QObject::disconnect(failed_);
        QObject::disconnect(destroyed_);
        withdraw();
    }
    // Adds this wait to those endEveryWait ends (and aborts the reply at once once it has run);
    // withdraw() takes it off again.
    void enlist();
    void withdraw();

    QPointer<QNetworkReply> reply_;
    QMetaObject::Connection finished_;
    QMetaObject::Connection failed_;
    QMetaObject::Connection destroyed_;
};

// Deletes the reply (later, from the event loop) when it goes out of scope: the reply is ours to
// delete, unless its manager took it along.
struct ReplyOwner {
    explicit ReplyOwner(QNetworkReply* owned) : reply(owned) {}
    ReplyOwner(const ReplyOwner&) = delete;
    ReplyOwner& operator=(const ReplyOwner&) = delete;
    ~ReplyOwner() {
        if (reply) {
            reply->deleteLater();
        }
    }

    QPointer<QNetworkReply> reply;
};
