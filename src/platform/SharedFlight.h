#pragma once

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

// One piece of work under way that later callers join instead of starting it again: they
// `co_await finished()` and read `result()`. Joined callers go on from the event loop, after the
// caller that did the work has returned. Main thread only.
template <typename T>
class SharedFlight {
public:
    auto finished() {
        struct Awaiter {
            SharedFlight& flight;
            bool await_ready() const noexcept { return flight.done_; }
            void await_suspend(std::coroutine_handle<> waiter) {
                flight.waiters_.push_back(waiter);
            }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

    void finish(T result) {
        result_ = std::move(result);
        done_ = true;
        for (const std::coroutine_handle<> waiter : std::exchange(waiters_, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }

    const T& result() const { return result_; }

private:
    T result_{};
    bool done_ = false;
    std::vector<std::coroutine_handle<>> waiters_;
};

// Joins the flight in `slot` when one is under way; else starts `work` as the new flight, which
// later callers join until it ends. `slot` belongs to the caller's object and must outlive the
// work, as a member does.
template <typename T, typename Work>
QCoro::Task<T> joinOrRun(std::shared_ptr<SharedFlight<T>>& slot, Work work) {
    if (const std::shared_ptr<SharedFlight<T>> running = slot) {
        co_await running->finished();
        co_return running->result();
    }
    const auto flight = std::make_shared<SharedFlight<T>>();
    slot = flight;
    T result = co_await work();
    if (slot == flight) {
        slot.reset();
    }
    flight->finish(result);
    co_return result;
}
