/*
 * Keeps one process-wide stop flag and a count of the reads under way. Each Reading object counts
 * itself in and out under the mutex, and the last one out wakes endEveryRead.
 */
#include "readers/ReadStop.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

struct Reads {
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    std::condition_variable ended;
    int underWay = 0;
};

Reads& reads() {
    static Reads all;
    return all;
}

}  // namespace

void ReadStop::stopEveryRead() {
    reads().stopped = true;
}

void ReadStop::endEveryRead() {
    // The flag goes up before the wait, so that long reads can end early instead of running to
    // their end.
    stopEveryRead();
    Reads& all = reads();
    std::unique_lock lock(all.mutex);
    all.ended.wait(lock, [&all] { return all.underWay == 0; });
}

bool ReadStop::stopped() {
    return reads().stopped.load(std::memory_order_relaxed);
}

void ReadStop::allowReads() {
    reads().stopped = false;
}

ReadStop::Reading::Reading() {
    Reads& all = reads();
    std::lock_guard lock(all.mutex);
    ++all.underWay;
}

ReadStop::Reading::~Reading() {
    Reads& all = reads();
    std::lock_guard lock(all.mutex);
    if (--all.underWay == 0) {
        all.ended.notify_all();
    }
}
