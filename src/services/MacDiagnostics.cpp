/*
 * Counts read outcomes per tool and UTC day in the stored settings. record() goes through
 * todayCounts(), which clears both dictionaries when the stored day is not today, then writes the
 * raised count and, for a failure, its word.
 */
#include "services/MacDiagnostics.h"

#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/JsonNumbers.h"

#include <QJsonObject>

#include <cmath>

namespace {

const QString kDay = QStringLiteral("diagDay");
const QString kCounts = QStringLiteral("diagCounts");
const QString kErrors = QStringLiteral("diagErrors");

// A stored dictionary of whole numbers; anything else reads as empty.
QMap<QString, qint64> countsFrom(const std::optional<QJsonValue>& value) {
    if (!value || !value->isObject()) {
        return {};
    }
    QMap<QString, qint64> counts;
    const QJsonObject object = value->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::optional<qint64> number = JsonNumbers::whole(*it);
        // One entry that isn't a whole number voids the whole dictionary, so counting restarts
        // from zero instead of mixing in damaged values.
        if (!number) {
            return {};
        }
        counts.insert(it.key(), *number);
    }
    return counts;
}

}  // namespace

MacDiagnostics::MacDiagnostics(Defaults& defaults, Clock& clock)
    : defaults_(defaults), clock_(clock) {}

QString MacDiagnostics::dayKey() const {
    // UTC keeps the day independent of the computer's time zone: 23:30 on 3 March at UTC−5 already
    // counts for 4 March.
    return clock_.now().toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QMap<QString, qint64> MacDiagnostics::todayCounts() {
    const QString today = dayKey();
    // An absent day differs from today too, so the first run starts a day the same way.
    if (defaults_.string(kDay) != today) {
        defaults_.setString(kDay, today);
        defaults_.setRaw(kCounts, QJsonObject());
        defaults_.setRaw(kErrors, QJsonObject());
    }
    return countsFrom(defaults_.raw(kCounts));
}

void MacDiagnostics::record(const QString& toolId, std::optional<FailureKind> failure) {
    // Must come before the errors are read below, since it is what empties yesterday's errors.
    QMap<QString, qint64> counts = todayCounts();
    const QString key = toolId + (failure ? QStringLiteral("Fail") : QStringLiteral("Ok"));
    counts.insert(key, counts.value(key, 0) + 1);
    QJsonObject stored;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        stored.insert(it.key(), static_cast<double>(it.value()));
    }
    defaults_.setRaw(kCounts, stored);

    if (failure) {
        QMap<QString, QString> errors =
            defaults_.stringMap(kErrors).value_or(QMap<QString, QString>());
        // Replaces the tool's earlier word; a later success leaves it standing until the day
        // changes.
        errors.insert(toolId, word(*failure));
        defaults_.setStringMap(kErrors, errors);
    }
}

QCoro::Task<> MacDiagnostics::uploadIfDue(QSet<QString>) {
    co_return;
}
