#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <deque>
#include <memory>
#include <utility>

// Lets coroutines on the main thread take turns: one holds the turn from `co_await next()` until
// its Turn is destroyed, the others wait in order. Keyring writes of one sign-in go through one
// queue, so a save and a removal can never overtake each other.
//
// The queue may go (with the sign-in that owns it) while a turn is held or awaited: turns and
// waiters share its state, so a turn ending later touches nothing that is gone, and the waiters
// all go on from the event loop, where they find their owner gone (see whileAlive).
class AsyncQueue {
    struct State {
        bool busy = false;
        bool closed = false;
        std::deque<std::coroutine_handle<>> waiting;
    };

public:
    class Turn {
    public:
        explicit Turn(std::shared_ptr<State> state) : state_(std::move(state)) {}
        Turn(Turn&& other) noexcept = default;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (state_) {
                release(*state_);
            }
        }

    private:
        std::shared_ptr<State> state_;
    };

    class Next {
    public:
        explicit Next(std::shared_ptr<State> state) : state_(std::move(state)) {}
        bool await_ready() noexcept { return state_->closed || !std::exchange(state_->busy, true); }
        void await_suspend(std::coroutine_handle<> waiter) { state_->waiting.push_back(waiter); }
        Turn await_resume() noexcept { return Turn(state_); }

    private:
        std::shared_ptr<State> state_;
    };

    AsyncQueue() = default;
    AsyncQueue(const AsyncQueue&) = delete;
    AsyncQueue& operator=(const AsyncQueue&) = delete;
    ~AsyncQueue() {
        state_->closed = true;
        for (const std::coroutine_handle<> waiter : std::exchange(state_->waiting, {})) {
            resumeLater(waiter);
        }
    }

    Next next() { return Next(state_); }

private:
    static void release(State& state) {
        if (state.closed) {
            return;
        }
        if (state.waiting.empty()) {
            state.busy = false;
            return;
        }
        // The turn passes straight on; the next holder resumes from the event loop, not inside
        // the destructor of the last one.
        const std::coroutine_handle<> next = state.waiting.front();
        state.waiting.pop_front();
        resumeLater(next);
    }

    static void resumeLater(std::coroutine_handle<> waiter) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};
