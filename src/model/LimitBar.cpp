/*
 * Classifies, stores, formats, compares and hashes usage bars. Reading JSON is strict: a bar with
 * a wrongly typed field is refused, and a list with it, while fields that may be absent can also
 * be null. Percentages stay unrounded in the bar and in JSON; rounding and limiting happen only
 * when text is made.
 */
#include "model/LimitBar.h"

#include "platform/DateCoding.h"

#include <QHash>
#include <QJsonArray>

#include <cmath>

QString LimitBar::window() const {
    // The space keeps a word from forming across the end of the id and the start of the label.
    const QString text = (id + QLatin1Char(' ') + label).toLower();
    // Month is tested first, so a bar whose text names both a month and a week counts as "month".
    // Text with none of the words, such as "five_hour", falls through to "session".
    if (text.contains(QLatin1String("month"))) {
        return QStringLiteral("month");
    }
    if (text.contains(QLatin1String("week")) || text.contains(QLatin1String("seven_day"))) {
        return QStringLiteral("week");
    }
    return QStringLiteral("session");
}

QJsonObject LimitBar::toJson() const {
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("percent"), percent}};
    if (resetsAt) {
        object.insert(QStringLiteral("resetsAt"), DateCoding::toReferenceSeconds(*resetsAt));
    }
    if (wasReset) {
        object.insert(QStringLiteral("wasReset"), *wasReset);
    }
    return object;
}

std::optional<LimitBar> LimitBar::fromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue label = object.value(QStringLiteral("label"));
    const QJsonValue percent = object.value(QStringLiteral("percent"));
    if (!id.isString() || !label.isString() || !percent.isDouble()) {
        return std::nullopt;
    }
    LimitBar bar{id.toString(), label.toString(), percent.toDouble(), std::nullopt, std::nullopt};
    const QJsonValue resetsAt = object.value(QStringLiteral("resetsAt"));
    if (resetsAt.isDouble()) {
        const QDateTime date = DateCoding::fromReferenceSeconds(resetsAt.toDouble());
        // A number that gives no valid date rejects the whole bar; it is not treated as a missing
        // reset time.
        if (!date.isValid()) {
            return std::nullopt;
        }
        bar.resetsAt = date;
    } else if (!resetsAt.isNull() && !resetsAt.isUndefined()) {
        return std::nullopt;
    }
    const QJsonValue wasReset = object.value(QStringLiteral("wasReset"));
    if (wasReset.isBool()) {
        bar.wasReset = wasReset.toBool();
    } else if (!wasReset.isNull() && !wasReset.isUndefined()) {
        return std::nullopt;
    }
    return bar;
}

std::optional<qint64> LimitBar::wholePercent(double percent) {
    // Casting a double outside the range of qint64 is undefined, so NaN, infinities and huge
    // values are stopped before the cast. The bound of 1.0e15 also lies below 2^53, where doubles
    // still hold every whole number exactly.
    if (!std::isfinite(percent) || std::fabs(percent) > 1.0e15) {
        return std::nullopt;
    }
    return static_cast<qint64>(std::round(percent));  // std::round rounds halves away from zero
}

QString LimitBar::percentText(double percent, bool left) {
    double shown = percent;
    if (left) {
        shown = 100.0 - percent;
        // Written as a negated comparison so that NaN enters too and stays NaN, ending as the
        // dash. An overrun is held at zero: 120 used gives -20 left and shows "0%". Without
        // `left`, the same 120 shows as "120%".
        if (!(shown >= 0)) {
            shown = std::isnan(percent) ? percent : 0.0;
        }
    }
    const auto whole = wholePercent(shown);
    if (!whole) {
        return QStringLiteral("–%");
    }
    return QString::number(*whole) + QLatin1Char('%');
}

bool operator==(const LimitBar& a, const LimitBar& b) {
    // A NaN percent compares unequal to everything, itself included, as doubles do.
    return a.id == b.id && a.label == b.label && a.percent == b.percent &&
           a.resetsAt == b.resetsAt && a.wasReset == b.wasReset;
}

size_t qHash(const LimitBar& bar, size_t seed) {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, bar.id);
    seed = combine(seed, bar.label);
    seed = combine(seed, bar.percent);
    // An absent time hashes as -1, which is also a real time one millisecond before the epoch; the
    // has_value() mixed in next tells the two apart.
    seed = combine(seed, bar.resetsAt ? bar.resetsAt->toMSecsSinceEpoch() : qint64(-1));
    seed = combine(seed, bar.resetsAt.has_value());
    // Three states need three numbers: 0 for absent, 1 for false, 2 for true.
    seed = combine(seed, bar.wasReset ? (*bar.wasReset ? 2 : 1) : 0);
    return seed;
}

QJsonArray limitBarsToJson(const QList<LimitBar>& bars) {
    QJsonArray array;
    for (const LimitBar& bar : bars) {
        array.append(bar.toJson());
    }
    return array;
}

std::optional<QList<LimitBar>> limitBarsFromJson(const QJsonValue& value) {
    if (!value.isArray()) {
        return std::nullopt;
    }
    // An empty array gives an empty list, which callers can tell from the nullopt of a failed
    // read.
    QList<LimitBar> bars;
    for (const QJsonValue& element : value.toArray()) {
        auto bar = LimitBar::fromJson(element);
        if (!bar) {
            return std::nullopt;
        }
        bars.append(std::move(*bar));
    }
    return bars;
}
