#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Writes a small report when this process crashes, for a later launch to send: the version
// line's values, the signal and its si_code, the reason of an uncaught exception (its type
// only, never its message), the crashed thread's return addresses and a copy of
// /proc/self/maps to place them. The signal handler runs on its own stack and uses only
// async-signal-safe calls; after writing it hands the signal to whatever handled it before
// (the default action when nothing did), so the process still dies as it would have.
namespace CrashCapture {

struct Build {
    QByteArray version;
    QByteArray build;
    QByteArray os;
    QByteArray device;
};

// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and SIGTRAP and the
// terminate handler, writing into `folder` (made, 0700, when a crash needs it, so that a run
// without a crash leaves nothing behind). Once per process; false for an empty folder.
bool install(const QString& folder, const Build& build);

// A report read back. Every part is optional: a cut-off or damaged file gives what it holds.
struct Report {
    Build build;
    std::optional<long> signal;
    std::optional<long> code;
    QString reason;
    bool hasStack = false;  // the frame list began
    struct Frame {
        QString module;  // the module's file name, without its folder
        quint64 offset = 0;
    };
    QList<Frame> frames;  // at most 20, crashed frame first
};

// Nothing when the file is not one of these reports at all.
std::optional<Report> parse(const QByteArray& file);

inline constexpr int kMaxFrames = 20;

}  // namespace CrashCapture
