/*
 * Waits on Qt timers: a one-shot timer for callAfter, a QTimer owned by the returned handle for
 * repeat, and a coroutine awaiter that turns sleep into a callAfter whose callback resumes the
 * suspended coroutine. Durations in seconds pass through one conversion to the int milliseconds
 * used here.
 */
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>

namespace {

int toMilliseconds(double seconds) {
    // Negated so that NaN, like zero and negative values, gives 0.
    if (!(seconds > 0)) {
        return 0;
    }
    const double ms = seconds * 1000.0;
    // Fractions of a millisecond are dropped (0.0015 s gives 1); from about 24.8 days up the
    // largest int is used, as casting a larger double would be undefined.
    return ms >= 2147483647.0 ? 2147483647 : static_cast<int>(ms);
}

class QtRepeating final : public Clock::Repeating {
public:
    QtRepeating(double seconds, QObject* context, std::function<void()> fn) : seconds_(seconds) {
        timer_.setTimerType(Qt::CoarseTimer);
        timer_.setInterval(toMilliseconds(seconds));
        // Without a context the timer stands in for it; either way the connection ends with the
        // timer at the latest.
        QObject::connect(&timer_, &QTimer::timeout, context ? context : &timer_,
                         [fn = std::move(fn)] { fn(); });
        timer_.start();
    }
    void stop() override { timer_.stop(); }
    double interval() const override { return seconds_; }

private:
    QTimer timer_;
    double seconds_;
};

struct ClockSleep {
    Clock& clock;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        // Goes through the virtual callAfter, so the Clock subclass also decides how sleep waits.
        clock.callAfter(seconds, QCoreApplication::instance(), [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<> Clock::sleep(double seconds) {
    co_await ClockSleep{*this, seconds};
}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTimeUtc();
}

void SystemClock::callAfter(double seconds, QObject* context, std::function<void()> fn) {
    QTimer::singleShot(toMilliseconds(seconds), Qt::PreciseTimer,
                       context ? context : QCoreApplication::instance(), std::move(fn));
}

std::unique_ptr<Clock::Repeating> SystemClock::repeat(double seconds, QObject* context,
                                                      std::function<void()> fn) {
    return std::make_unique<QtRepeating>(seconds, context, std::move(fn));
}
