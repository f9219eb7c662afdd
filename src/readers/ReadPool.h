#pragma once

#include <cstddef>
#include <functional>

// The threads that the log readers share for file-system work (looking at and reading many
// files at once). They are kept between calls: a fresh thread's memory costs a page fault per
// page, which is much of the cost of a small read.
namespace ReadPool {

// Calls `job(i)` for every i below `count`, on up to `threads` threads (0: one per core),
// the calling thread included, and returns when all are done. Jobs are handed out in order,
// one at a time, so put the longest first.
void forEach(size_t count, int threads, const std::function<void(size_t)>& job);

}  // namespace ReadPool
