#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <QPointer>

#include <map>
#include <memory>

// A clock whose time moves only when a test says so. `advance` runs every due callback in time
// order, setting now() to each one's due time first, and lets queued events (coroutine
// continuations, network replies already in) run between them.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC));

    QDateTime now() const override { return now_; }
    void setNow(const QDateTime& now) { now_ = now; }

    void callAfter(double seconds, QObject* context, std::function<void()> fn) override;
    std::unique_ptr<Repeating> repeat(double seconds, QObject* context,
                                      std::function<void()> fn) override;

    // Moves time forward by `seconds`, firing what falls due on the way (also at the end).
    void advance(double seconds);
    // The computer sleeps for `seconds`: the date moves on at once, and every waiting callback
    // is pushed back by as much, as timers on the monotonic clock are. Fires nothing.
    void suspend(double seconds);
    // Fires what is due now without moving time.
    void runDue() { advance(0); }
    // Number of callbacks waiting (repeating timers count once).
    int pending() const { return static_cast<int>(queue_.size()); }
    // Callbacks handed to the clock since it was made, whether they still wait or not (a
    // repeating timer's re-arming counts again).
    quint64 scheduled() const { return sequence_; }
    // Seconds until the next callback that will run, or absent when none waits.
    std::optional<double> nextDue() const;

private:
    struct Entry {
        QPointer<QObject> context;
        bool hadContext = false;
        std::function<void()> fn;
        double interval = 0;  // > 0 for repeating timers
        std::shared_ptr<bool> alive;
    };
    class FakeRepeating;

    void schedule(qint64 dueMs, Entry entry);

    QDateTime now_;
    std::multimap<std::pair<qint64, quint64>, Entry> queue_;
    quint64 sequence_ = 0;
};
