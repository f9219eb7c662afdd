// The usage answers of the Claude endpoint and the Antigravity language server and cloud.

#include "readers/DownloadedReaders.h"
#include "readers/antigravity/QuotaParsing.h"
#include "readers/claude/ClaudeUsageMapping.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes are wrapped without a copy, which holds because the buffer outlives this call.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QJsonObject object = document.object();
    // For an array, object() is empty: the parsers that take an object then see an empty one,
    // while those that take a value get the array itself.
    const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(object);
    parseClaudeUsage(object, QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC),
                     DownloadedReaders());
    parseCloudQuota(object);
    parseUserStatusQuota(value);
    parseGeminiPlan(value);
    return 0;
}
