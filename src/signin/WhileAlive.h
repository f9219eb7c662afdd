#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>
#include <type_traits>
#include <utility>

// A coroutine member resumes after a co_await whether or not its object still exists: the
// application quits, or the object is dropped, while a request, a keyring call or a wait is
// pending, and the answer comes later. So every co_await in a coroutine member of a sign-in
// after which it touches its object goes through whileAlive(this, …): it gives the awaited value,
// or nothing once `owner` has been destroyed meanwhile, and the member then returns at once
// without touching its object (what it returns must not need the object either).
//
// `owner` counts as destroyed from the moment its QObject part goes; whatever resumes a waiter
// while the object is being taken apart must do so from the event loop, as AsyncQueue does, or
// from its `destroyed` signal (its QPointers are cleared by then), as SharedFlight and
// withTimeout do.
template <typename T>
QCoro::Task<std::optional<T>> whileAlive(QObject* owner, QCoro::Task<T> task) {
    const QPointer<QObject> alive(owner);
    std::optional<T> value(co_await std::move(task));
    if (!alive) {
        co_return std::nullopt;
    }
    co_return value;
}

// For a task without a value: true when `owner` is still there.
inline QCoro::Task<bool> whileAlive(QObject* owner, QCoro::Task<> task) {
    const QPointer<QObject> alive(owner);
    co_await std::move(task);
    co_return !alive.isNull();
}

// For a plain awaiter (a turn in an AsyncQueue).
template <typename Awaiter,
          typename Value = std::decay_t<decltype(std::declval<Awaiter&>().await_resume())>>
QCoro::Task<std::optional<Value>> whileAlive(QObject* owner, Awaiter awaiter) {
    const QPointer<QObject> alive(owner);
    std::optional<Value> value(co_await std::move(awaiter));
    if (!alive) {
        co_return std::nullopt;
    }
    co_return value;
}
