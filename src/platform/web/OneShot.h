#pragma once

// moc cannot read the standard coroutine headers, and needs nothing from here.
#ifndef Q_MOC_RUN

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// A value that arrives once, awaited by at most one coroutine. The first `settle` wins and
// resumes the waiter; later ones are dropped, which is how a reply races a deadline: whoever
// comes second finds the slot taken. Share it through a shared_ptr so that the loser can still
// call `settle` after the waiter has gone on.
template <typename T>
class OneShot {
public:
    // Returns false when a value was already there.
    bool settle(T value) {
        if (value_) {
            return false;
        }
        value_ = std::move(value);
        if (std::coroutine_handle<> waiter = std::exchange(waiter_, {})) {
            waiter.resume();
        }
        return true;
    }

    bool settled() const { return value_.has_value(); }

    auto operator co_await() {
        struct Awaiter {
            OneShot& shot;
            bool await_ready() const noexcept { return shot.value_.has_value(); }
            void await_suspend(std::coroutine_handle<> handle) noexcept { shot.waiter_ = handle; }
            T await_resume() { return *shot.value_; }
        };
        return Awaiter{*this};
    }

private:
    std::optional<T> value_;
    std::coroutine_handle<> waiter_;
};

template <typename T>
using SharedOneShot = std::shared_ptr<OneShot<T>>;

#endif  // Q_MOC_RUN
