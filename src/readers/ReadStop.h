#pragma once

#include <QtGlobal>

// The end of the application as the log reads see it. A first read of a huge log runs for many
// seconds on the pool, and a quit must not wait for it: once reads are stopped, every read in
// progress ends at its next block and every later one at once, as a failed read. Nothing of a
// stopped read is kept as read, and no count is made from it. Any thread.
class ReadStop {
public:
    // Stops every read, in progress and later.
    static void stopEveryRead();
    // The same, and waits until no read runs: what the reads use may be freed once this
    // returns.
    static void endEveryRead();
    // Whether reads are stopped.
    static bool stopped();
    // Reads run again (tests start many applications in one process).
    static void allowReads();
    // Held by a read for as long as it runs, so endEveryRead can wait for it.
    class Reading {
    public:
        Reading();
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
    };
};
