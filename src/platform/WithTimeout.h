#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace detail {

// What the two racers of one time-out race share. Whichever sets `done` first delivers; the
// other finds it set and does nothing.
template <typename T>
struct TimeoutRace {
    std::atomic<bool> done{false};
    std::optional<T> value;
    std::coroutine_handle<> waiter;
    // To the owner's end, while the race runs: a race that is over lets go of its fallback.
    QMetaObject::Connection ownerGone;

    void deliver(T result) {
        if (done.exchange(true)) {
            return;
        }
        QObject::disconnect(ownerGone);
        value = std::move(result);
        if (waiter) {
            std::exchange(waiter, {}).resume();
        }
    }
};

// Holds the race by plain pointer: the awaiting frame owns a reference for as long as it waits,
// and GCC 12 destroys the members of a brace-initialised awaiter twice, so it must own nothing.
template <typename T>
struct TimeoutRaceAwaiter {
    TimeoutRace<T>* race;
    bool await_ready() const noexcept { return race->value.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiter = handle; }
    T await_resume() { return std::move(*race->value); }
};

// The worker: awaits the operation and offers its value. It lives on after losing the race, so
// the operation is never torn down half-way; its late value is dropped.
template <typename T>
QCoro::Task<> timeoutWorker(std::shared_ptr<TimeoutRace<T>> race, QCoro::Task<T> operation) {
    T value = co_await operation;
    race->deliver(std::move(value));
}

// Starts the race of `operation` against `owner`'s end (when given), which delivers `fallback`.
template <typename T>
std::shared_ptr<TimeoutRace<T>> startRace(T fallback, QCoro::Task<T> operation, QObject* owner) {
    auto race = std::make_shared<TimeoutRace<T>>();
    if (owner) {
        race->ownerGone = QObject::connect(owner, &QObject::destroyed,
                                           [weak = std::weak_ptr<TimeoutRace<T>>(race), fallback] {
                                               if (const auto racing = weak.lock()) {
                                                   racing->deliver(fallback);
                                               }
                                           });
    }
    timeoutWorker(race, std::move(operation));
    return race;
}

}  // namespace detail

// The operation's value, or `fallback` when `seconds` pass first on `clock` or when `owner` (if
// any) is destroyed first. Never fails.
//
// QCoro tasks start when they are made and cannot be cancelled, so an operation that loses the
// race runs on to its end and its value is thrown away: whatever it does afterwards must not
// depend on anyone still waiting for it. Both racers resume on the main thread; the timer fires
// after the full time even when the operation answered long before (it then does nothing).
//
// An owner that goes ends the wait at once: a timer bound to it would never fire, and the
// awaiting coroutine, with every caller waiting on it, would stay suspended for good. The caller
// then resumes inside the owner's destruction, after the owner's QPointers have been cleared, so
// it must check one before it touches the owner.
template <typename T>
QCoro::Task<T> withTimeout(Clock& clock, double seconds, T fallback, QCoro::Task<T> operation,
                           QObject* owner = nullptr) {
    auto race = detail::startRace(fallback, std::move(operation), owner);
    clock.callAfter(seconds, owner,
                    [race, fallback = std::move(fallback)] { race->deliver(fallback); });
    co_return co_await detail::TimeoutRaceAwaiter<T>{race.get()};
}

// The operation's value, or `fallback` as soon as `owner` is destroyed first: for a wait that has
// no time limit of its own (a keyring read) but must not outlive its owner. As for withTimeout,
// the caller then resumes inside the owner's destruction, and the operation runs on to its end.
template <typename T>
QCoro::Task<T> untilOwnerGone(QObject* owner, T fallback, QCoro::Task<T> operation) {
    auto race = detail::startRace(std::move(fallback), std::move(operation), owner);
    co_return co_await detail::TimeoutRaceAwaiter<T>{race.get()};
}
