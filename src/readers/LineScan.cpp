#include "readers/LineScan.h"

#include "readers/ByteScan.h"
#include "readers/ReadStop.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

// Small enough to stay in the core's cache between the read and the scan; one per thread.
constexpr qsizetype kBlockBytes = 256 * 1024;

// Reused across files: a fresh buffer per file would cost a page fault per page touched.
struct Buffers {
    std::unique_ptr<char[]> block;
    qsizetype blockSize = 0;
    QByteArray line;

    char* blockFor(qsizetype size) {
        if (blockSize < size) {
            block.reset(new char[static_cast<size_t>(size)]);
            blockSize = size;
        }
        return block.get();
    }
};
thread_local Buffers buffers;

qint64 readAt(int fd, char* into, qint64 size, quint64 offset) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into + done, static_cast<size_t>(size - done),
                                  static_cast<off_t>(offset + static_cast<quint64>(done)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

}  // namespace

namespace LineScan {

// Most bytes are in lines no reader wants, so instead of splitting every line the scan jumps
// from marker to marker and only looks for the line around each one. A block keeps the last
// marker-length-minus-one bytes of the previous one in front, so a marker cut by a block
// boundary is still found. A marked line that runs past the block is read again by itself once
// its end is known; the block stays small whatever the line lengths are.
std::optional<Position> scan(int fd, Position from, quint64 size, QByteArrayView marker,
                             qint64 longestLine,
                             const std::function<void(QByteArrayView line)>& onLine) {
    const char* markerBytes = marker.data();
    const qsizetype markerSize = marker.size();
    const qsizetype overlap = markerSize > 0 ? markerSize - 1 : 0;
    char* buf = buffers.blockFor(overlap + kBlockBytes);

    quint64 lastLineStart = from.lineStart;  // just after the last line feed seen
    // A marker may straddle the point reached last time: look at its last bytes again.
    quint64 readPos =
        std::max(from.lineStart, from.scanned - std::min<quint64>(from.scanned, quint64(overlap)));
    if (!from.tailWanted && from.scanned > from.lineStart && markerSize == 0) {
        from.tailWanted = true;  // every line is wanted
    }
    quint64 scanFrom = readPos;
    bool pending = from.tailWanted && from.scanned > from.lineStart;
    quint64 pendingStart = from.lineStart;  // a wanted line whose end is not read yet
    qsizetype carried = 0;
    bool failed = false;

    auto handleLine = [&](quint64 start, quint64 end, quint64 base) {
        const qint64 length = static_cast<qint64>(end - start);
        if (length == 0 || length > longestLine) {
            return;
        }
        const char* line;
        if (start >= base) {
            line = buf + (start - base);
        } else {
            QByteArray& spill = buffers.line;
            spill.resize(length);
            if (readAt(fd, spill.data(), length, start) != length) {
                return;  // the file changed under us; the line counts as unreadable
            }
            line = spill.constData();
        }
        onLine(QByteArrayView(line, length));
    };

    while (readPos < size) {
        // A quit ends a long read here rather than after the rest of the file.
        if (ReadStop::stopped()) {
            failed = true;
            break;
        }
        const qint64 want = static_cast<qint64>(std::min<quint64>(kBlockBytes, size - readPos));
        const qint64 n = readAt(fd, buf + carried, want, readPos);
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) {
            break;  // shorter than it was a moment ago
        }
        const quint64 base = readPos - static_cast<quint64>(carried);
        const quint64 dataEnd = readPos + static_cast<quint64>(n);
        auto at = [&](quint64 position) {
            return buf + (position - base);
        };
        quint64 pos = std::max(scanFrom, base);

        if (pending) {
            const auto* feed = static_cast<const char*>(std::memchr(at(readPos), '\n', size_t(n)));
            if (feed) {
                const quint64 end = base + static_cast<quint64>(feed - buf);
                handleLine(pendingStart, end, base);
                pending = false;
                pos = end + 1;
            }
        }
        while (!pending && pos < dataEnd) {
            quint64 start;
            quint64 searchFrom;
            if (markerSize > 0) {
                const qsizetype hit =
                    ByteScan::find(at(pos), qsizetype(dataEnd - pos), markerBytes, markerSize);
                if (hit < 0) {
                    break;
                }
                const quint64 hitPos = pos + static_cast<quint64>(hit);
                const auto* before = static_cast<const char*>(
                    memrchr(at(base), '\n', static_cast<size_t>(hitPos - base)));
                start = before ? base + static_cast<quint64>(before - buf) + 1 : lastLineStart;
                searchFrom = hitPos + static_cast<quint64>(markerSize);
            } else {
                start = pos;  // every line is wanted, so `pos` always sits at a line start
                searchFrom = pos;
            }
            const auto* feed = static_cast<const char*>(
                std::memchr(at(searchFrom), '\n', static_cast<size_t>(dataEnd - searchFrom)));
            if (!feed) {
                pending = true;
                pendingStart = start;
                break;
            }
            const quint64 end = base + static_cast<quint64>(feed - buf);
            handleLine(start, end, base);
            pos = end + 1;
        }

        const auto* lastFeed = static_cast<const char*>(memrchr(at(readPos), '\n', size_t(n)));
        if (lastFeed) {
            lastLineStart = base + static_cast<quint64>(lastFeed - buf) + 1;
        }
        const quint64 overlapStart =
            dataEnd - std::min<quint64>(static_cast<quint64>(overlap), dataEnd - base);
        scanFrom = std::max(pos, overlapStart);
        const qsizetype keep = static_cast<qsizetype>(dataEnd - overlapStart);
        std::memmove(buf, at(overlapStart), static_cast<size_t>(keep));
        carried = keep;
        readPos = dataEnd;
    }

    if (buffers.line.capacity() > kBlockBytes) {
        buffers.line = QByteArray();  // don't keep one giant line's buffer per thread
    }
    if (failed) {
        return std::nullopt;
    }
    return Position{lastLineStart, std::max(readPos, from.scanned), pending};
}

std::optional<QByteArray> unfinishedLine(int fd, const Position& position, qint64 longestLine) {
    if (!position.tailWanted || position.scanned <= position.lineStart) {
        return std::nullopt;
    }
    const quint64 length = position.scanned - position.lineStart;
    if (length > static_cast<quint64>(longestLine)) {
        return std::nullopt;
    }
    QByteArray line(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (readAt(fd, line.data(), line.size(), position.lineStart) != line.size()) {
        return std::nullopt;
    }
    return line;
}

}  // namespace LineScan
