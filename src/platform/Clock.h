#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// The one source of time. Everything that reads "now" or waits goes through a Clock, so tests
// can run timers, waits and rate limits in virtual time (see tests/support/FakeClock.h).
//
// Callbacks run on the main thread. A callback bound to a context object is dropped when that
// object is destroyed first, which gives the "holds the store weakly" rule for free.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;

    // Runs `fn` once, `seconds` from now.
    virtual void callAfter(double seconds, QObject* context, std::function<void()> fn) = 0;

    class Repeating {
    public:
        virtual ~Repeating() = default;
        virtual void stop() = 0;
        virtual double interval() const = 0;
    };
    // Runs `fn` every `seconds`, first one full interval from now, until the returned handle is
    // stopped or destroyed.
    virtual std::unique_ptr<Repeating> repeat(double seconds, QObject* context,
                                              std::function<void()> fn) = 0;

    // Suspends the calling coroutine for `seconds`. Resumes on the main thread.
    QCoro::Task<> sleep(double seconds);
};

// Wall time for dates, Qt's monotonic timers for waits.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    void callAfter(double seconds, QObject* context, std::function<void()> fn) override;
    std::unique_ptr<Repeating> repeat(double seconds, QObject* context,
                                      std::function<void()> fn) override;
};
