/*
 * Leaves a text report when a fatal signal ends the process, and reads such a report back.
 * install() prepares the path and header in static buffers and sets the handlers; onSignal then
 * writes header, signal, code, reason, stack and maps, in that order. An uncaught exception goes
 * through onTerminate first, which stores the reason so that the SIGABRT of the following abort
 * brings it into the report. parse() reads by line keys and takes everything after "maps" as
 * mappings, so that section has to stay last.
 */
#include "platform/linux/CrashCapture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMap>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int kMaxAddresses = 64;
constexpr size_t kAltStackSize = 64 * 1024;
// The first line of each report. parse() refuses a file that doesn't start with it and then skips
// exactly one line, so it must stay a single line with its newline.
constexpr char kMagic[] = "meterwick-crash 1\n";

// Everything the handler needs is made at install time: it may not allocate.
char gPath[4096];
// Copied without a terminator, so it is written by gHeaderLength and not as a string.
char gHeader[2048];
size_t gHeaderLength = 0;
// Empty means no reason line. onTerminate fills at most all but the last byte, which stays zero
// and ends the string.
char gReason[512];
// Set by the first signal and not cleared again: a second one, from another thread or from the
// handler itself, skips the report and goes straight to the previous handler.
std::atomic<bool> gHandling{false};
// Indexed by signal number, not by position in kSignals.
struct sigaction gPrevious[NSIG];
std::terminate_handler gPreviousTerminate = nullptr;

// write() may take only part of the text, so the loop goes on with the rest. When nothing is
// written it gives up, and the report is simply cut off there, which parse() copes with.
void put(int fd, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void put(int fd, const char* text) {
    put(fd, text, std::strlen(text));
}

// Builds the digits from the end of the buffer backwards, without printf, which isn't
// async-signal-safe. 255 in base 16 gives "f", then "ff"; 0 still gives "0" because the loop body
// runs before the test. The "at > 1" keeps one byte free for the sign. The digit table limits base
// to 16.
void putNumber(int fd, unsigned long long value, unsigned base, bool negative = false) {
    char digits[32];
    int at = sizeof digits;
    do {
        digits[--at] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0 && at > 1);
    if (negative) {
        digits[--at] = '-';
    }
    put(fd, digits + at, sizeof digits - at);
}

// The magnitude is taken in unsigned arithmetic: -6 becomes 0 - (2^64 - 6), which wraps to 6.
// Negating the value as a long would overflow for the smallest one.
void putSigned(int fd, long value) {
    const bool negative = value < 0;
    putNumber(fd,
              negative ? 0ULL - static_cast<unsigned long long>(value)
                       : static_cast<unsigned long long>(value),
              10, negative);
}

void copyMaps(int fd) {
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) {
        return;
    }
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(maps, buffer, sizeof buffer)) > 0) {
        put(fd, buffer, static_cast<size_t>(got));
    }
    ::close(maps);
}

// The address the crash happened at, to drop the handler's own frames from the list.
void* crashAddress(void* context) {
    if (!context) {
        return nullptr;
    }
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<void*>(uc->uc_mcontext.pc);
#else
    (void)uc;
    // With no address to look for, writeReport keeps the whole backtrace.
    return nullptr;
#endif
}

// The folder is made only when a crash needs it, so that a run without one leaves nothing
// behind. mkdir is async-signal-safe.
void makeFolders() {
    // Works on a copy, since each slash is turned into a terminator for a moment. For
    // "/a/b/crash.txt" it makes "/a" and then "/a/b"; the file name has no slash after it and so
    // is never made a folder. mkdir's result is ignored because existing folders fail too; a
    // folder that is really absent shows when the file is opened.
    char path[sizeof gPath];
    std::memcpy(path, gPath, sizeof path);
    for (char* at = path + 1; *at != '\0'; ++at) {
        if (*at == '/') {
            *at = '\0';
            ::mkdir(path, 0700);
            *at = '/';
        }
    }
}

void writeReport(int signal, const siginfo_t* info, void* context) {
    makeFolders();
    // O_EXCL refuses a file that already exists instead of writing over it, and 0600 keeps the
    // report readable by its owner only.
    const int fd = ::open(gPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    put(fd, gHeader, gHeaderLength);
    put(fd, "signal ");
    putSigned(fd, signal);
    put(fd, "\ncode ");
    putSigned(fd, info ? info->si_code : 0);
    put(fd, "\n");
    if (gReason[0] != '\0') {
        put(fd, "reason ");
        put(fd, gReason);
        put(fd, "\n");
    }
    void* addresses[kMaxAddresses];
    const int count = ::backtrace(addresses, kMaxAddresses);
    int first = 0;
    if (void* pc = crashAddress(context)) {
        // Drops the frames above the crash: if the list is handler, signal trampoline, crashed
        // function, caller, then first becomes 2. If the address isn't in the list, first stays 0
        // and nothing is lost.
        for (int i = 0; i < count; ++i) {
            if (addresses[i] == pc) {
                first = i;
                break;
            }
        }
    }
    put(fd, "stack\n");
    for (int i = first; i < count; ++i) {
        put(fd, "frame 0x");
        putNumber(fd, reinterpret_cast<uintptr_t>(addresses[i]), 16);
        put(fd, "\n");
    }
    put(fd, "maps\n");
    copyMaps(fd);
    ::close(fd);
}

void onSignal(int signal, siginfo_t* info, void* context) {
    if (!gHandling.exchange(true)) {
        writeReport(signal, info, context);
    }
    // Whoever handled the signal before us gets it now; a fault re-raises itself when the
    // handler returns, anything else is raised again.
    ::sigaction(signal, &gPrevious[signal], nullptr);
    // The signal is blocked while its handler runs, so a raised one waits and reaches the restored
    // handler once this function returns.
    if (signal != SIGSEGV && signal != SIGBUS && signal != SIGILL && signal != SIGFPE) {
        ::raise(signal);
    } else if (info && info->si_code <= 0) {
        ::raise(signal);  // sent by a process, not a fault: returning would not repeat it
    }
}

// The exception's type names the fault well enough; its message may hold the user's data.
void onTerminate() {
    // Stays "unknown" when terminate was called without an exception in flight.
    const char* name = "unknown";
    char* demangled = nullptr;
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        int status = 0;
        demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        name = status == 0 && demangled ? demangled : type->name();
    }
    // Allocating is allowed here, since this runs as an ordinary function before any signal is
    // raised. The name is copied into the reason before the demangled buffer, which __cxa_demangle
    // allocated, is freed.
    const QByteArray reason = QByteArray("Uncaught exception ") + name;
    std::free(demangled);
    // A longer reason is cut to 511 characters, leaving the final zero in place.
    std::strncpy(gReason, reason.constData(), sizeof gReason - 1);
    if (gPreviousTerminate) {
        gPreviousTerminate();
    }
    // Reached when there was no previous handler or it returned; SIGABRT then leads to onSignal.
    std::abort();
}

// A newline inside a value would begin a line of its own and be read as another key: "1.0\nmaps"
// would make parse() take the rest of the report for mappings. It is written as "1.0 maps"
// instead.
void appendLine(QByteArray& header, const char* key, QByteArray value) {
    value.replace('\n', ' ');
    header += QByteArray(key) + ' ' + value + '\n';
}

}  // namespace

namespace CrashCapture {

bool install(const QString& folder, const Build& build) {
    // A second round would save onSignal as its own previous handler, and the crash would then be
    // handed back to it instead of to the default action. Repeated calls therefore just answer
    // true.
    static bool installed = false;
    if (installed || folder.isEmpty()) {
        return installed;
    }
    // The name is fixed now, so its time is that of the installation, not of the crash. The
    // process id keeps apart two processes started in the same millisecond.
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/crash-%1-%2.txt")
                                                           .arg(QDateTime::currentMSecsSinceEpoch())
                                                           .arg(::getpid()));
    QByteArray header(kMagic);
    appendLine(header, "version", build.version);
    appendLine(header, "build", build.build);
    appendLine(header, "os", build.os);
    appendLine(header, "device", build.device);
    // Both are checked before anything global changes, so a refusal leaves no half-made setup. A
    // path may have up to 4095 bytes, as its terminator needs the last one.
    if (path.size() >= static_cast<qsizetype>(sizeof gPath) ||
        header.size() >= static_cast<qsizetype>(sizeof gHeader)) {
        return false;
    }
    std::memcpy(gPath, path.constData(), path.size() + 1);
    std::memcpy(gHeader, header.constData(), header.size());
    gHeaderLength = static_cast<size_t>(header.size());

    // The first backtrace() loads the unwinder, which must not happen inside the handler.
    void* prime[1];
    ::backtrace(prime, 1);

    // A static buffer: it lives as long as the process, and no allocator runs for it.
    alignas(16) static char altStack[kAltStackSize];
    // A stack overflow leaves no room for a handler on the ordinary stack. The handler's local
    // buffers, among them the 4096-byte ones in makeFolders and copyMaps, have to fit in this one.
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = kAltStackSize;
    ::sigaltstack(&stack, nullptr);
    for (const int signal : kSignals) {
        struct sigaction action {};
        action.sa_sigaction = onSignal;
        // SA_SIGINFO passes the siginfo and context that writeReport needs; SA_ONSTACK selects the
        // stack set above.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, &gPrevious[signal]);
    }
    gPreviousTerminate = std::set_terminate(onTerminate);
    installed = true;
    return true;
}

std::optional<Report> parse(const QByteArray& file) {
    if (!file.startsWith(kMagic)) {
        return std::nullopt;
    }
    Report report;
    // Collected first and placed after the loop, because the mappings come later in the file than
    // the frames.
    QList<quint64> addresses;
    struct Mapping {
        quint64 start = 0, end = 0;
        QByteArray path;
    };
    QList<Mapping> mappings;
    QMap<QByteArray, quint64> bases;  // module path to its lowest mapped address
    bool inMaps = false;
    const QList<QByteArray> lines = file.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (inMaps) {
            // start-end perms offset dev inode path
            const QList<QByteArray> parts = line.simplified().split(' ');
            const QList<QByteArray> range = parts.value(0).split('-');
            bool startOk = false, endOk = false;
            Mapping mapping{range.value(0).toULongLong(&startOk, 16),
                            range.value(1).toULongLong(&endOk, 16), parts.value(5)};
            // Skips what can't name a module: cut-off lines, anonymous memory (no sixth field) and
            // entries such as "[stack]".
            if (!startOk || !endOk || parts.size() < 6 || !mapping.path.startsWith('/')) {
                continue;
            }
            mappings.append(mapping);
            // A module is usually mapped in several pieces; offsets count from the lowest one,
            // whatever the order of the lines.
            if (!bases.contains(mapping.path) || bases.value(mapping.path) > mapping.start) {
                bases.insert(mapping.path, mapping.start);
            }
            continue;
        }
        // A line without a space, such as "stack", is a key with an empty value. Unknown keys are
        // passed over.
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = space < 0 ? line : line.left(space);
        const QByteArray value = space < 0 ? QByteArray() : line.mid(space + 1);
        bool ok = false;
        if (key == "version") {
            report.build.version = value;
        } else if (key == "build") {
            report.build.build = value;
        } else if (key == "os") {
            report.build.os = value;
        } else if (key == "device") {
            report.build.device = value;
        } else if (key == "signal") {
            // A number that doesn't parse leaves the field unset, so it can't be mistaken for a
            // real 0.
            const long number = value.toLong(&ok);
            if (ok)
                report.signal = number;
        } else if (key == "code") {
            const long number = value.toLong(&ok);
            if (ok)
                report.code = number;
        } else if (key == "reason") {
            report.reason = QString::fromUtf8(value);
        } else if (key == "stack") {
            report.hasStack = true;
        } else if (key == "frame" && value.startsWith("0x")) {
            const quint64 address = value.mid(2).toULongLong(&ok, 16);
            if (ok)
                addresses.append(address);
        } else if (key == "maps") {
            // There is no way back: each line from here on is read as a mapping.
            inMaps = true;
        }
    }
    for (const quint64 address : addresses) {
        // The file may hold up to 64 frames; only the first ones, nearest the crash, are kept.
        if (report.frames.size() == kMaxFrames) {
            break;
        }
        // An address outside all mappings stays "?" with the raw address as its offset.
        Report::Frame frame{QStringLiteral("?"), address};
        for (const Mapping& mapping : mappings) {
            if (address >= mapping.start && address < mapping.end) {
                // The folder is left out: it can hold the user's name.
                frame.module = QFileInfo(QFile::decodeName(mapping.path)).fileName();
                // With a module mapped at 0x1000-0x2000 and 0x2000-0x3000, address 0x2010 falls in
                // the second piece but gets offset 0x1010, counted from 0x1000.
                frame.offset = address - bases.value(mapping.path);
                break;
            }
        }
        report.frames.append(frame);
    }
    return report;
}

}  // namespace CrashCapture
