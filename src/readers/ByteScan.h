#pragma once

#include <QtGlobal>

// Byte-level searches that the log readers run over hundreds of megabytes. Most of a session log
// is tool output that no reader needs, so finding the few interesting lines fast matters more
// than anything done with them afterwards.
namespace ByteScan {

// Position of the first occurrence of `needle` in `data`, or -1. `needle` must not be empty.
qsizetype find(const char* data, qsizetype size, const char* needle, qsizetype needleSize);

// Position of the first byte that ends a run of plain ASCII JSON string content: a quote, a
// backslash, a control character (below 0x20) or a non-ASCII byte. `size` when there is none.
qsizetype findStringStop(const char* data, qsizetype size);

// The length of the well-formed multi-byte UTF-8 sequence at the start of `data`, or 0.
qsizetype utf8SequenceLength(const char* data, qsizetype size);

// Whether `data` is well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF,
// no cut-off sequence.
bool isValidUtf8(const char* data, qsizetype size);

}  // namespace ByteScan
