#pragma once

#include "platform/Clock.h"

#include <QList>

#include <coroutine>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

// The answers of one faked asynchronous call, scripted by a test: each call takes the next
// scripted step (answer now, answer after some virtual seconds, or wait until the test releases
// it), or the default answer when nothing is scripted. A held call that is never released never
// answers while the fake lives, like a page that hangs; when the fake goes, it answers the
// default, as a reader ends its waits when it goes.
template <typename T>
class ScriptedCall {
public:
    ScriptedCall(Clock& clock, T fallback) : clock_(clock), default_(std::move(fallback)) {}
    ScriptedCall(const ScriptedCall&) = delete;
    ScriptedCall& operator=(const ScriptedCall&) = delete;
    ~ScriptedCall() {
        while (!held_.isEmpty()) {
            release(default_);
        }
    }

    void setDefault(T value) { default_ = std::move(value); }
    void answer(T value) { script_.append(Step{std::move(value), 0, false}); }
    void answerAfter(double seconds, T value) {
        script_.append(Step{std::move(value), seconds, false});
    }
    void hold() { script_.append(Step{default_, 0, true}); }

    // Answers the oldest held call with `value`.
    void release(T value) {
        Q_ASSERT(!held_.isEmpty());
        std::shared_ptr<Held> held = held_.takeFirst();
        held->value = std::move(value);
        if (held->waiter) {
            held->waiter.resume();
        }
    }
    int holding() const { return static_cast<int>(held_.size()); }

    // After its first wait the call uses only its own frame, so a call released or woken after
    // the fake is gone is harmless.
    QCoro::Task<T> call() {
        if (script_.isEmpty()) {
            // A copy on purpose: QCoro 0.8 moves from any non-local lvalue given to co_return.
            T answer = default_;
            co_return answer;
        }
        Step step = script_.takeFirst();
        if (step.hold) {
            auto held = std::make_shared<Held>();
            held_.append(held);
            co_await HeldAwaiter{held.get()};
            co_return std::move(*held->value);
        }
        if (step.delay > 0) {
            co_await clock_.sleep(step.delay);
        }
        co_return std::move(step.value);
    }

private:
    struct Step {
        T value;
        double delay = 0;
        bool hold = false;
    };
    struct Held {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    // A plain pointer on purpose: GCC 12 destroys the members of a brace-initialised awaiter
    // twice, so awaiters made inside a co_await must own nothing.
    struct HeldAwaiter {
        Held* held;
        bool await_ready() const noexcept { return held->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { held->waiter = handle; }
        void await_resume() const noexcept {}
    };

    Clock& clock_;
    T default_;
    QList<Step> script_;
    QList<std::shared_ptr<Held>> held_;
};
