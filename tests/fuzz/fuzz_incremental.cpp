// The incremental log reader against a plain read of the whole file: the input is cut into
// pieces that are appended one after another with a read after each; the entries at the end
// must be exactly those of one read of the finished file.
//
// Input: the first byte picks the marker (none, or one of a few), the second how many pieces,
// the rest is the file's contents.

#include "readers/FileCache.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

std::optional<UsageEntry> lineAsEntry(QByteArrayView line) {
    if (line.startsWith("skip")) {
        return std::nullopt;
    }
    return UsageEntry{
        UsageKey::of(line.toByteArray().toHex()), QDateTime(), QString(), line.size(), 0, 0, 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    static QTemporaryDir dir;
    static const QByteArray markers[] = {QByteArray(), "\"n\"", "ab", "x"};
    const FileCache::LineParser parser{markers[data[0] % 4], lineAsEntry, true};
    const int pieces = 1 + data[1] % 8;
    const QByteArray contents(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    const QString path = dir.filePath(QStringLiteral("log.jsonl"));
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return 0;
    }
    FileCache incremental;
    qsizetype written = 0;
    for (int piece = 1; piece <= pieces; ++piece) {
        const qsizetype end = contents.size() * piece / pieces;
        file.write(contents.constData() + written, end - written);
        file.flush();
        written = end;
        incremental.entries(path, parser);
    }
    file.close();
    const QList<UsageEntry> stepwise = incremental.entries(path, parser);
    FileCache whole;
    if (stepwise != whole.entries(path, parser)) {
        __builtin_trap();
    }
    return 0;
}
