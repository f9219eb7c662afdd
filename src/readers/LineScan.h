#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <functional>
#include <optional>

// The block reader behind every session-log read: finds the complete lines that hold a marker
// in a range of an open file, without splitting the rest into lines and without ever holding
// more than one block (and one wanted line) in memory, whatever the line lengths are.
namespace LineScan {

// How far a file has been read.
struct Position {
    // Just after the last line feed read: where the first incomplete line starts.
    quint64 lineStart = 0;
    // Bytes looked at; past `lineStart` when the file ends in a line without a line feed.
    quint64 scanned = 0;
    // Whether the incomplete line from `lineStart` to `scanned` is one that will be wanted once
    // its line feed comes.
    bool tailWanted = false;
};

// Calls `onLine` with every complete line (without its line feed) that holds `marker` (every
// non-empty line when `marker` is empty), in file order, from `from` on up to byte `size` of
// `fd`; lines longer than `longestLine` are skipped. Bytes before `from.scanned` are not read
// again, except a wanted incomplete line once it ends. Returns where the scan got to, or nothing
// when a read failed or reads were stopped (ReadStop) before the scan got to `size`. The line
// passed on is valid only during the call.
std::optional<Position> scan(int fd, Position from, quint64 size, QByteArrayView marker,
                             qint64 longestLine,
                             const std::function<void(QByteArrayView line)>& onLine);

// The incomplete line at the end of what `scan` returned, when it is a wanted one and no longer
// than `longestLine`: a file whose writer ended its last line without a line feed. Nothing when
// there is no such line or it cannot be read.
std::optional<QByteArray> unfinishedLine(int fd, const Position& position, qint64 longestLine);

}  // namespace LineScan
