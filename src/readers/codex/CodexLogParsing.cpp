/*
 * Turns the JSON of Codex's logs and of the ChatGPT usage answer into usage entries and limit
 * bars, holding no state of its own. A log line must pass a cheap marker test before it is parsed
 * as JSON. Log snapshots and the usage answer have separate window parsers, since their keys,
 * labels and treatment of a past reset differ. The time is passed in as `now`, so one reading
 * judges its windows against one instant.
 */
#include "readers/codex/CodexLogParsing.h"

#include "platform/DateCoding.h"
#include "platform/JsonNumbers.h"
#include "readers/InternetDate.h"

#include <QJsonDocument>

#include <cmath>

namespace {

std::optional<qint64> integerValue(const QJsonValue& value) {
    return JsonNumbers::whole(value);
}

std::optional<double> finiteNumber(const QJsonValue& value) {
    return JsonNumbers::finite(value);
}

}  // namespace

std::optional<UsageEntry> parseCodexLogLine(QByteArrayView line) {
    // The marker may stand anywhere in the line, so finding it proves nothing about the structure;
    // the checks below still decide.
    if (!line.contains(QByteArrayView(kCodexTokenCountMarker))) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue timestamp = object.value(QLatin1String("timestamp"));
    if (!timestamp.isString()) {
        return std::nullopt;
    }
    const auto date = InternetDate::parse(timestamp.toString(), InternetDate::Fraction::required);
    if (!date) {
        return std::nullopt;
    }
    const QJsonValue payload = object.value(QLatin1String("payload"));
    const QJsonValue info = payload.toObject().value(QLatin1String("info"));
    const QJsonValue usage = info.toObject().value(QLatin1String("last_token_usage"));
    // toObject() on a missing or wrongly typed value gives an empty object, so the chained lookups
    // above cannot fail and one test here covers all three levels.
    if (!payload.isObject() || !info.isObject() || !usage.isObject()) {
        return std::nullopt;
    }
    const QJsonObject counts = usage.toObject();
    const qint64 input = integerValue(counts.value(QLatin1String("input_tokens"))).value_or(0);
    // Cached tokens are stored apart from the rest of the input, so they are subtracted below:
    // 1000 input tokens with 800 cached become 200 and 800, and none is counted twice.
    const qint64 cached =
        integerValue(counts.value(QLatin1String("cached_input_tokens"))).value_or(0);
    const qint64 output = integerValue(counts.value(QLatin1String("output_tokens"))).value_or(0);
    // Codex logs each call once, so its entries carry no de-duplication key.
    return UsageEntry{UsageKey(), *date, QStringLiteral("codex"), input - cached, output,
                      0,          cached};
}

QString codexWindowLabel(std::optional<qint64> minutes) {
    if (!minutes) {
        return QStringLiteral("Limit");
    }
    // These exact lengths come first because the divisions below would word them differently: 300
    // as "5-hour limit", 10080 as "7-day limit".
    switch (*minutes) {
        case 300:
            return QStringLiteral("Current session");
        case 10080:
            return QStringLiteral("This week");
        case 43200:
            return QStringLiteral("This month");
        default:
            break;
    }
    // Division drops the remainder: 2880 minutes give "2-day limit", 2000 give "1-day limit" and
    // 1439 fall through to "23-hour limit".
    if (*minutes >= 1440) {
        return QString::number(*minutes / 1440) + QStringLiteral("-day limit");
    }
    return QString::number(*minutes / 60) + QStringLiteral("-hour limit");
}

std::optional<LimitBar> parseCodexSessionWindow(const QString& id, const QJsonValue& window,
                                                const QDateTime& now) {
    const QJsonObject object = window.toObject();
    const auto used = finiteNumber(object.value(QLatin1String("used_percent")));
    if (!window.isObject() || !used) {
        return std::nullopt;
    }
    std::optional<QDateTime> resetsAt;
    if (const auto seconds = finiteNumber(object.value(QLatin1String("resets_at")))) {
        const QDateTime date = DateCoding::fromUnixSeconds(*seconds);
        if (date.isValid()) {
            resetsAt = date;
        }
    }
    const QString label =
        codexWindowLabel(integerValue(object.value(QLatin1String("window_minutes"))));
    // The snapshot is as old as its log, so a reset before `now` means the recorded percentage
    // belongs to a window that has ended. A stored 80 then becomes 0, without a reset time.
    if (resetsAt && *resetsAt < now) {
        return LimitBar{id, label, 0, std::nullopt, std::nullopt};
    }
    return LimitBar{id, label, *used, resetsAt, std::nullopt};
}

QJsonValue codexValueByPresence(const QJsonObject& object, const QString& snakeKey,
                                const QString& camelKey) {
    return object.contains(snakeKey) ? object.value(snakeKey) : object.value(camelKey);
}

std::optional<LimitBar> parseCodexUsageWindow(const QString& snakeKey, const QString& camelKey,
                                              const QString& id, const QString& label,
                                              const QJsonObject& rateLimit, const QDateTime& now) {
    const QJsonValue windowValue = codexValueByPresence(rateLimit, snakeKey, camelKey);
    if (!windowValue.isObject()) {
        return std::nullopt;
    }
    const QJsonObject window = windowValue.toObject();
    const auto used = finiteNumber(codexValueByPresence(window, QStringLiteral("used_percent"),
                                                        QStringLiteral("usedPercent")));
    if (!used) {
        return std::nullopt;
    }
    std::optional<QDateTime> resetsAt;
    const auto resetAt = finiteNumber(
        codexValueByPresence(window, QStringLiteral("reset_at"), QStringLiteral("resetAt")));
    const auto resetAfter = finiteNumber(codexValueByPresence(
        window, QStringLiteral("reset_after_seconds"), QStringLiteral("resetAfterSeconds")));
    // An absolute reset time wins over a relative one. The relative one counts from `now`: at Unix
    // second 1000, a delay of 300 gives 1300.
    if (resetAt) {
        resetsAt = DateCoding::fromUnixSeconds(*resetAt);
    } else if (resetAfter) {
        resetsAt = DateCoding::fromUnixSeconds(DateCoding::toUnixSeconds(now) + *resetAfter);
    }
    // An unusable time costs only the reset time; the bar itself stays.
    if (resetsAt && !resetsAt->isValid()) {
        resetsAt.reset();
    }
    // A percentage outside the range is pulled to its nearest end, so 104.5 shows as 100.
    return LimitBar{id, label, std::clamp(*used, 0.0, 100.0), resetsAt, std::nullopt};
}
