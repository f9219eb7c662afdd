/*
 * Drives the built-in mapping from one table, whose rows decide which keys become bars, how they
 * are labelled and how they sort. An answer goes first to the downloaded reader, if one is
 * enabled, and reaches the table only when that reader gives no output. Entries that don't fit are
 * skipped one by one, so a single odd entry doesn't cost the others. Nothing is kept between
 * calls.
 */
#include "readers/claude/ClaudeUsageMapping.h"

#include "readers/DownloadedReaders.h"
#include "readers/InternetDate.h"
#include "readers/claude/OfficialUsageError.h"

#include <algorithm>
#include <array>

namespace {

struct MappedKey {
    QLatin1String key;
    QLatin1String label;
};

// In displayed order: a key's index is its rank.
constexpr std::array<MappedKey, 4> kMappedKeys{{
    {QLatin1String("five_hour"), QLatin1String("Current session")},
    {QLatin1String("seven_day"), QLatin1String("This week")},
    {QLatin1String("seven_day_opus"), QLatin1String("This week (Opus)")},
    {QLatin1String("seven_day_sonnet"), QLatin1String("This week (Sonnet)")},
}};

// A missing, non-string or unparsable time gives nothing; the bar is still made, just without a
// reset time.
std::optional<QDateTime> resetTime(const QJsonValue& value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    const auto date = InternetDate::parse(value.toString(), InternetDate::Fraction::either);
    if (!date) {
        return std::nullopt;
    }
    return InternetDate::roundedToMinute(*date);
}

}  // namespace

QString claudeLimitLabel(const QString& key) {
    for (const MappedKey& mapped : kMappedKeys) {
        if (mapped.key == key) {
            return mapped.label;
        }
    }
    return {};
}

int claudeLimitOrder(const QString& key) {
    for (std::size_t rank = 0; rank < kMappedKeys.size(); ++rank) {
        if (kMappedKeys[rank].key == key) {
            return static_cast<int>(rank);
        }
    }
    return 99;
}

LimitsResult parseClaudeUsage(const QJsonObject& usage, const QDateTime& now,
                              const DownloadedReaders& downloaded) {
    if (const auto reader = downloaded.enabled(QStringLiteral("claude"))) {
        if (auto output = reader->apply(usage, now)) {
            return LimitsResult::success(std::move(output->bars));
        }
    }
    QList<LimitBar> bars;
    for (auto it = usage.begin(); it != usage.end(); ++it) {
        const QString label = claudeLimitLabel(it.key());
        // An empty label means the key isn't in the table, so a row added there must have a label.
        if (label.isEmpty() || !it->isObject()) {
            continue;
        }
        const QJsonObject limit = it->toObject();
        const QJsonValue utilization = limit.value(QStringLiteral("utilization"));
        // Any JSON number passes, whole or fractional; a quoted "42" is a string and drops the
        // bar.
        if (!utilization.isDouble()) {
            continue;
        }
        bars.append(LimitBar{it.key(),
                             label,
                             utilization.toDouble(),
                             resetTime(limit.value(QStringLiteral("resets_at"))),
                             {}});
    }
    if (bars.isEmpty()) {
        return LimitsResult::failure(OfficialUsageError::badResponse().toReadError());
    }
    // QJsonObject iterates in alphabetical key order, which these four keys happen to share with
    // the table; the sort keeps the table in charge if its rows change.
    std::stable_sort(bars.begin(), bars.end(), [](const LimitBar& a, const LimitBar& b) {
        return claudeLimitOrder(a.id) < claudeLimitOrder(b.id);
    });
    return LimitsResult::success(bars);
}
