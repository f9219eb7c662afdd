/*
 * Runs callbacks in virtual time from a queue sorted by due millisecond and then by a running
 * number, so callbacks due together run in the order they were scheduled. callAfter and repeat add
 * entries, and only advance takes them out and runs them. A repeating timer shares an `alive` flag
 * with its handle: stopping clears the flag, and the dead entry stays queued until advance reaches
 * and drops it.
 */
#include "FakeClock.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cmath>

class FakeClock::FakeRepeating final : public Clock::Repeating {
public:
    FakeRepeating(std::shared_ptr<bool> alive, double interval)
        : alive_(std::move(alive)), interval_(interval) {}
    // Dropping the handle stops the timer, so the owner must keep it for as long as the callback
    // should run.
    ~FakeRepeating() override { stop(); }
    void stop() override { *alive_ = false; }
    double interval() const override { return interval_; }

private:
    std::shared_ptr<bool> alive_;
    double interval_;
};

FakeClock::FakeClock(QDateTime start) : now_(std::move(start)) {}

void FakeClock::schedule(qint64 dueMs, Entry entry) {
    queue_.emplace(std::make_pair(dueMs, sequence_++), std::move(entry));
}

void FakeClock::callAfter(double seconds, QObject* context, std::function<void()> fn) {
    // A zero or negative delay is due at once, but still waits for the next advance or runDue.
    const qint64 delayMs = seconds > 0 ? static_cast<qint64>(std::llround(seconds * 1000)) : 0;
    schedule(now_.toMSecsSinceEpoch() + delayMs,
             Entry{context, context != nullptr, std::move(fn), 0, std::make_shared<bool>(true)});
}

std::unique_ptr<Clock::Repeating> FakeClock::repeat(double seconds, QObject* context,
                                                    std::function<void()> fn) {
    auto alive = std::make_shared<bool>(true);
    const qint64 delayMs = static_cast<qint64>(std::llround(seconds * 1000));
    schedule(now_.toMSecsSinceEpoch() + delayMs,
             Entry{context, context != nullptr, std::move(fn), seconds, alive});
    return std::make_unique<FakeRepeating>(alive, seconds);
}

std::optional<double> FakeClock::nextDue() const {
    for (const auto& [key, entry] : queue_) {
        // A callback whose context is gone will never run.
        if (*entry.alive && !(entry.hadContext && !entry.context)) {
            // Negative when setNow has moved the date past the due time.
            return (key.first - now_.toMSecsSinceEpoch()) / 1000.0;
        }
    }
    return std::nullopt;
}

void FakeClock::suspend(double seconds) {
    const qint64 shift = static_cast<qint64>(std::llround(seconds * 1000));
    now_ = now_.addMSecs(shift);
    std::multimap<std::pair<qint64, quint64>, Entry> shifted;
    for (auto& [key, entry] : queue_) {
        // The running number is kept, so callbacks due together stay in order.
        shifted.emplace(std::make_pair(key.first + shift, key.second), std::move(entry));
    }
    queue_ = std::move(shifted);
}

void FakeClock::advance(double seconds) {
    const qint64 target =
        now_.toMSecsSinceEpoch() + static_cast<qint64>(std::llround(seconds * 1000));
    // Events already waiting may schedule callbacks, which must be queued before the loop looks
    // for due ones.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (!queue_.empty() && queue_.begin()->first.first <= target) {
        // Taken out before it runs, because the callback may change the queue.
        auto node = queue_.extract(queue_.begin());
        Entry entry = std::move(node.mapped());
        if (!*entry.alive || (entry.hadContext && entry.context.isNull())) {
            continue;
        }
        now_ = QDateTime::fromMSecsSinceEpoch(node.key().first, Qt::UTC);
        if (entry.interval > 0) {
            // Re-arm before running, so a callback that stops its timer wins.
            const qint64 next = node.key().first + static_cast<qint64>(
                                                       std::llround(entry.interval * 1000));
            // Counted from the due time, so a 1 s timer fires three times in advance(3).
            schedule(next, entry);
        }
        entry.fn();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    now_ = QDateTime::fromMSecsSinceEpoch(target, Qt::UTC);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
