// Claude and Codex session-log lines, and the Codex rate-limit windows they carry.

#include "readers/claude/ClaudeLogLine.h"
#include "readers/codex/CodexLogParsing.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

// The parsers' results are dropped, so an input counts as a failure only when one of the calls
// crashes or hangs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView line(reinterpret_cast<const char*>(data), qsizetype(size));
    parseClaudeLogLine(line);
    parseFractionalInternetDateMs(line);
    parseCodexLogLine(line);

    // A fixed clock keeps a replay of the same input on the same path.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    // Text that is no JSON object gives an empty object here, so the window parsers below also get
    // undefined values.
    const QJsonObject object = QJsonDocument::fromJson(line.toByteArray()).object();
    const QJsonObject limits = object.value("payload").toObject().value("rate_limits").toObject();
    // Each id is looked up both under payload.rate_limits and at the top level, so an input
    // reaches the window parser without the nesting.
    for (const QString& id : {QStringLiteral("primary"), QStringLiteral("secondary")}) {
        parseCodexSessionWindow(id, limits.value(id), now);
        parseCodexSessionWindow(id, object.value(id), now);
    }
    const QJsonObject rateLimit =
        codexValueByPresence(object, QStringLiteral("rate_limit"), QStringLiteral("rateLimit"))
            .toObject();
    parseCodexUsageWindow(QStringLiteral("primary_window"), QStringLiteral("primaryWindow"),
                          QStringLiteral("primary"), QStringLiteral("Current session"), rateLimit,
                          now);
    return 0;
}
