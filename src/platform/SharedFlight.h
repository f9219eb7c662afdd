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
// caller that did the work has returned. The work's object may go before that (the app is being
// torn down) and the event loop may never run again: the joined callers then go on as it goes,
// or at once when it has gone already. Main thread only.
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

    // `owner`: the work's object, if it has one.
    void finish(T result, QObject* owner = nullptr) {
        settle(std::move(result));
        // Whichever comes first resumes them; the other finds no one left.
        auto wake = std::make_shared<Wake>();
        wake->waiters = std::exchange(waiters_, {});
        if (owner) {
            wake->ownerGone = QObject::connect(owner, &QObject::destroyed, [wake] { wake->run(); });
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [wake] { wake->run(); }, Qt::QueuedConnection);
    }

    // For work whose object has gone while it ran.
    void finishWithOwnerGone(T result) {
        settle(std::move(result));
        for (const std::coroutine_handle<> waiter : std::exchange(waiters_, {})) {
            waiter.resume();
        }
    }

    const T& result() const { return result_; }

private:
    struct Wake {
        std::vector<std::coroutine_handle<>> waiters;
        QMetaObject::Connection ownerGone;

        void run() {
            QObject::disconnect(ownerGone);
            for (const std::coroutine_handle<> waiter : std::exchange(waiters, {})) {
                waiter.resume();
            }
        }
    };

    void settle(T result) {
        result_ = std::move(result);
        done_ = true;
    }

    T result_{};
    bool done_ = false;
    std::vector<std::coroutine_handle<>> waiters_;
};

namespace sharedflight {

// `owner` is the slot's object when `owned`, which may then have gone by the time the work ends.
template <typename T, typename Work>
QCoro::Task<T> joinOrRun(std::shared_ptr<SharedFlight<T>>& slot, Work work, bool owned,
                         QPointer<QObject> owner) {
    if (const std::shared_ptr<SharedFlight<T>> running = slot) {
        co_await running->finished();
        co_return running->result();
    }
    const auto flight = std::make_shared<SharedFlight<T>>();
    slot = flight;
    T result = co_await work();
    if (owned && owner.isNull()) {
        flight->finishWithOwnerGone(result);
        co_return result;
    }
    if (slot == flight) {
        slot.reset();
    }
    flight->finish(result, owner.data());
    co_return result;
}

}  // namespace sharedflight

// Joins the flight in `slot` when one is under way; else starts `work` as the new flight, which
// later callers join until it ends. `slot` belongs to the caller's object and must outlive the
// work, as a member does.
template <typename T, typename Work>
QCoro::Task<T> joinOrRun(std::shared_ptr<SharedFlight<T>>& slot, Work work) {
    return sharedflight::joinOrRun(slot, std::move(work), false, QPointer<QObject>());
}

// The same for a member `slot` of `owner`, which may be destroyed while the work runs: the slot
// is then left alone, and every caller gets what the work returned, the joined ones at once (the
// work itself must see that its object has gone, see whileAlive); or while the joined callers
// wait for the event loop: they go on as it is destroyed.
template <typename T, typename Work>
QCoro::Task<T> joinOrRun(QObject* owner, std::shared_ptr<SharedFlight<T>>& slot, Work work) {
    return sharedflight::joinOrRun(slot, std::move(work), true, QPointer<QObject>(owner));
}
