#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <deque>
#include <utility>

// Lets coroutines on the main thread take turns: one holds the turn from `co_await next()` until
// its Turn is destroyed, the others wait in order. Keyring writes of one sign-in go through one
// queue, so a save and a removal can never overtake each other.
class AsyncQueue {
public:
    class Turn {
    public:
        explicit Turn(AsyncQueue* queue) : queue_(queue) {}
        Turn(Turn&& other) noexcept : queue_(std::exchange(other.queue_, nullptr)) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (queue_) {
                queue_->release();
            }
        }

    private:
        AsyncQueue* queue_;
    };

    auto next() {
        struct Awaiter {
            AsyncQueue& queue;
            bool await_ready() noexcept { return !std::exchange(queue.busy_, true); }
            void await_suspend(std::coroutine_handle<> waiter) { queue.waiting_.push_back(waiter); }
            Turn await_resume() noexcept { return Turn(&queue); }
        };
        return Awaiter{*this};
    }

private:
    void release() {
        if (waiting_.empty()) {
            busy_ = false;
            return;
        }
        // The turn passes straight on; the next holder resumes from the event loop, not inside
        // the destructor of the last one.
        const std::coroutine_handle<> next = waiting_.front();
        waiting_.pop_front();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }

    bool busy_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
};
