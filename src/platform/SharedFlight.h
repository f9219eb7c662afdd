#pragma once

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

// One piece of work under way that later callers join instead of starting it again: they
// `co_await finished()` and read `result()`. Joined callers go on from the event loop, after the
// caller that did the work has returned; when the work's object has gone they go on at once
// instead, since the event loop may never run again (the app is being torn down). Main thread
// only.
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

    void finish(T result, bool ownerGone = false) {
        result_ = std::move(result);
        done_ = true;
        for (const std::coroutine_handle<> waiter : std::exchange(waiters_, {})) {
            if (ownerGone) {
                waiter.resume();
                continue;
            }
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

namespace sharedflight {

template <typename T, typename Work, typename SlotLives>
QCoro::Task<T> joinOrRun(std::shared_ptr<SharedFlight<T>>& slot, Work work, SlotLives slotLives) {
    if (const std::shared_ptr<SharedFlight<T>> running = slot) {
        co_await running->finished();
        co_return running->result();
    }
    const auto flight = std::make_shared<SharedFlight<T>>();
    slot = flight;
    T result = co_await work();
    const bool lives = slotLives();
    if (lives && slot == flight) {
        slot.reset();
    }
    flight->finish(result, !lives);
    co_return result;
}

}  // namespace sharedflight

// Joins the flight in `slot` when one is under way; else starts `work` as the new flight, which
// later callers join until it ends. `slot` belongs to the caller's object and must outlive the
// work, as a member does.
template <typename T, typename Work>
QCoro::Task<T> joinOrRun(std::shared_ptr<SharedFlight<T>>& slot, Work work) {
    return sharedflight::joinOrRun(slot, std::move(work), [] { return true; });
}

// The same for a member `slot` of `owner`, which may be destroyed while the work runs: the slot
// is then left alone, and every caller gets what the work returned, the joined ones at once (the
// work itself must see that its object has gone, see whileAlive).
template <typename T, typename Work>
QCoro::Task<T> joinOrRun(QObject* owner, std::shared_ptr<SharedFlight<T>>& slot, Work work) {
    return sharedflight::joinOrRun(slot, std::move(work),
                                   [alive = QPointer<QObject>(owner)] { return !alive.isNull(); });
}
