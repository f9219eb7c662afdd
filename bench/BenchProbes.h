#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <functional>

#include <sys/resource.h>

// What the UI benchmark's passes measure with: the process's CPU time, and what the
// application costs while it waits in its event loop with nothing to do.

// CPU time of the process so far (user and system, all threads), in milliseconds.
inline double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Counts the paints of every widget while it is installed on the application.
class Paints : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return false;
    }
};

struct IdleCost {
    int timerEvents = 0;       // timer events any object received, the watch's own excepted
    int otherTimerEvents = 0;  // those `counts` (when given) left out
    double cpuMs = 0;
};

// Sleeps in the event loop for `seconds` (the loop blocks until something is due, as the
// application's does) and counts the timer events delivered meanwhile: all of them, or only
// those whose receiver `counts` accepts (the rest go to `otherTimerEvents`).
inline IdleCost idleFor(double seconds, std::function<bool(const QObject*)> counts = {}) {
    class Counter : public QObject {
    public:
        Counter(const QObject* own, std::function<bool(const QObject*)> counts)
            : own_(own), counts_(std::move(counts)) {}
        int timers = 0;
        int others = 0;
        bool eventFilter(QObject* receiver, QEvent* event) override {
            if (event->type() == QEvent::Timer && receiver != own_) {
                ++(counts_ && !counts_(receiver) ? others : timers);
            }
            return false;
        }

    private:
        const QObject* own_;
        std::function<bool(const QObject*)> counts_;
    };
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    Counter counter(&end, std::move(counts));
    QCoreApplication::instance()->installEventFilter(&counter);
    const double before = cpuMs();
    end.start(int(seconds * 1000));
    loop.exec();
    const double cpu = cpuMs() - before;
    QCoreApplication::instance()->removeEventFilter(&counter);
    return {counter.timers, counter.others, cpu};
}
