#include "readers/ReadPool.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace ReadPool {

namespace {

QThreadPool& pool() {
    static QThreadPool* const made = [] {
        auto* threads = new QThreadPool;  // never destroyed: idle threads end with the process
        threads->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        threads->setExpiryTimeout(5 * 60 * 1000);
        return threads;
    }();
    return *made;
}

}  // namespace

void forEach(size_t count, int threads, const std::function<void(size_t)>& job) {
    int workers = threads > 0 ? threads : std::max(1, QThread::idealThreadCount());
    workers = int(std::min<size_t>(size_t(workers), count));
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) {
            job(i);
        }
    };
    // The caller works too, so everything gets done even when no helper starts soon; it then
    // waits for each helper it started, which by then may find nothing left to do.
    QSemaphore finished;
    for (int i = 1; i < workers; ++i) {
        pool().start([&] {
            work();
            finished.release();
        });
    }
    work();
    finished.acquire(std::max(0, workers - 1));
}

}  // namespace ReadPool
