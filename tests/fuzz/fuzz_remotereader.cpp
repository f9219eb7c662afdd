// A downloaded reader and an answer to apply it to: the input's first line is the reader, the
// rest the answer.

#include "readers/RemoteReader.h"

#include <QJsonDocument>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype feed = input.indexOf('\n');
    const QByteArray readerText = feed < 0 ? input : input.left(feed);
    const QByteArray answerText = feed < 0 ? QByteArray() : input.mid(feed + 1);
    const auto reader = RemoteReader::decode(QJsonDocument::fromJson(readerText).object());
    if (reader) {
        const auto again = RemoteReader::decode(reader->toJson());
        if (!again || !(*again == *reader)) {
            __builtin_trap();  // what is written must read back the same
        }
        const QJsonDocument answer = QJsonDocument::fromJson(answerText);
        const QJsonValue root =
            answer.isArray() ? QJsonValue(answer.array()) : QJsonValue(answer.object());
        if (const auto output = reader->apply(root, QDateTime::fromSecsSinceEpoch(1800000000))) {
            if (output->bars.isEmpty()) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
