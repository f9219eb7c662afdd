/*
 * Turns a JSON description into a reader and applies it to a usage answer to get limit bars.
 * Decoding is strict: Decoder notes a mismatch in a known key and the whole reader is rejected.
 * Applying is lenient: a bar whose value can't be used is dropped and the others stay. Values are
 * found by dot path through jsonValue, then narrowed to a number or a date by the small helpers.
 */
#include "readers/RemoteReader.h"

#include "platform/DateCoding.h"
#include "platform/JsonNumbers.h"
#include "readers/DecimalNumber.h"
#include "readers/InternetDate.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace {

// Decoding a delivered reader: a required key must be there with its kind; an optional key may
// be missing or null, and is otherwise held to its kind too. Any mismatch rejects the reader.
struct Decoder {
    // Held by reference, so the object has to outlive the decoder; both callers keep it in a local
    // declared first.
    const QJsonObject& object;
    // Set by a mismatch and never cleared, so a caller can read several keys and test it once
    // afterwards. Until that test, a returned value may be just an empty placeholder.
    bool failed = false;

    QJsonValue required(const QString& key) {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull()) {
            failed = true;
        }
        return value;
    }

    QString requiredText(const QString& key) {
        const QJsonValue value = required(key);
        if (!value.isString()) {
            failed = true;
        }
        return value.toString();
    }

    // Leaves `failed` alone, since an absent key is no mismatch. The typed versions below set it
    // when the key is there with the wrong kind.
    std::optional<QJsonValue> optional(const QString& key) const {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        return value;
    }

    std::optional<QString> optionalText(const QString& key) {
        const auto value = optional(key);
        if (!value) {
            return std::nullopt;
        }
        if (!value->isString()) {
            failed = true;
            return std::nullopt;
        }
        return value->toString();
    }

    std::optional<bool> optionalBoolean(const QString& key) {
        const auto value = optional(key);
        if (!value) {
            return std::nullopt;
        }
        if (!value->isBool()) {
            failed = true;
            return std::nullopt;
        }
        return value->toBool();
    }

    std::optional<double> optionalNumber(const QString& key) {
        const auto value = optional(key);
        if (!value) {
            return std::nullopt;
        }
        if (!value->isDouble()) {
            failed = true;
            return std::nullopt;
        }
        return value->toDouble();
    }
};

std::optional<RemoteReader::Bar> decodeBar(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    Decoder decoder{object};
    RemoteReader::Bar bar;
    bar.id = decoder.requiredText(QStringLiteral("id"));
    bar.label = decoder.requiredText(QStringLiteral("label"));
    bar.percent = decoder.requiredText(QStringLiteral("percent"));
    bar.scale = decoder.optionalNumber(QStringLiteral("scale"));
    bar.left = decoder.optionalBoolean(QStringLiteral("left"));
    bar.reset = decoder.optionalText(QStringLiteral("reset"));
    bar.resetIn = decoder.optionalText(QStringLiteral("resetIn"));
    if (decoder.failed) {
        return std::nullopt;
    }
    return bar;
}

QJsonObject encodeBar(const RemoteReader::Bar& bar) {
    QJsonObject object{
        {QStringLiteral("id"), bar.id},
        {QStringLiteral("label"), bar.label},
        {QStringLiteral("percent"), bar.percent},
    };
    if (bar.scale) {
        object.insert(QStringLiteral("scale"), *bar.scale);
    }
    if (bar.left) {
        object.insert(QStringLiteral("left"), *bar.left);
    }
    if (bar.reset) {
        object.insert(QStringLiteral("reset"), *bar.reset);
    }
    if (bar.resetIn) {
        object.insert(QStringLiteral("resetIn"), *bar.resetIn);
    }
    return object;
}

// A whole decimal integer in the 64-bit range: an optional sign and digits, nothing else.
std::optional<qint64> pathIndex(const QString& piece) {
    qsizetype digitsStart = 0;
    if (!piece.isEmpty() && (piece[0] == u'+' || piece[0] == u'-')) {
        digitsStart = 1;
    }
    if (digitsStart == piece.size()) {
        return std::nullopt;
    }
    // toLongLong skips surrounding white space, so the characters are checked first: " 3" is no
    // index.
    for (qsizetype i = digitsStart; i < piece.size(); ++i) {
        if (piece[i] < u'0' || piece[i] > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 index = piece.toLongLong(&ok);
    // Digits alone don't prove the range: a number beyond 64 bits fails here.
    if (!ok) {
        return std::nullopt;
    }
    return index;
}

// A bar's value: a finite JSON number, or a text that reads in full as a C-style number.
std::optional<double> barValue(const QJsonValue& value) {
    // Text is accepted here but not by remoteNumber, so "42.5" works as a bar's value but not as
    // the seconds of `resetIn`.
    if (value.isString()) {
        const auto number = DecimalNumber::parse(value.toString());
        if (number && std::isfinite(*number)) {
            return number;
        }
        return std::nullopt;
    }
    return remoteNumber(value);
}

// Turns Qt's invalid date into nothing, so callers have just the optional to test.
std::optional<QDateTime> validDate(const QDateTime& date) {
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

}  // namespace

std::optional<RemoteReader> RemoteReader::decode(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    Decoder decoder{object};
    RemoteReader reader;
    const QJsonValue enabled = decoder.required(QStringLiteral("enabled"));
    if (!enabled.isBool()) {
        return std::nullopt;
    }
    reader.enabled = enabled.toBool();
    reader.url = decoder.optionalText(QStringLiteral("url"));
    reader.method = decoder.optionalText(QStringLiteral("method"));
    reader.body = decoder.optionalText(QStringLiteral("body"));
    reader.plan = decoder.optionalText(QStringLiteral("plan"));
    const QJsonValue bars = decoder.required(QStringLiteral("bars"));
    // This also catches a mismatch in the optional texts read above. An empty array passes: such a
    // reader decodes, but apply then gives nothing.
    if (decoder.failed || !bars.isArray()) {
        return std::nullopt;
    }
    for (const QJsonValue& element : bars.toArray()) {
        const auto bar = decodeBar(element);
        // One bad bar rejects the whole reader, not just itself.
        if (!bar) {
            return std::nullopt;
        }
        reader.bars.append(*bar);
    }
    return reader;
}

QJsonObject RemoteReader::toJson() const {
    QJsonArray barArray;
    for (const Bar& bar : bars) {
        barArray.append(encodeBar(bar));
    }
    QJsonObject object{
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("bars"), barArray},
    };
    if (url) {
        object.insert(QStringLiteral("url"), *url);
    }
    if (method) {
        object.insert(QStringLiteral("method"), *method);
    }
    if (body) {
        object.insert(QStringLiteral("body"), *body);
    }
    if (plan) {
        object.insert(QStringLiteral("plan"), *plan);
    }
    return object;
}

std::optional<RemoteReader::Output> RemoteReader::apply(const QJsonValue& answer,
                                                        const QDateTime& now) const {
    if (!enabled) {
        return std::nullopt;
    }
    Output output;
    for (const Bar& description : bars) {
        const auto found = jsonValue(answer, description.percent);
        if (!found) {
            continue;
        }
        const auto value = barValue(*found);
        if (!value) {
            continue;
        }
        // The scale comes first because the subtraction needs a percentage: a value of 0.25 with
        // scale 100 is 25, and with `left` set that becomes 75 used.
        double result = *value * description.scale.value_or(1.0);
        if (description.left.value_or(false)) {
            result = 100.0 - result;
        }
        // With `left`, a remainder of 120 gives -20 and the bar is dropped. A result above 100 is
        // kept and capped below, so 130 becomes 100. The finite test catches a product that
        // overflows.
        if (!std::isfinite(result) || result < 0) {
            continue;
        }
        std::optional<QDateTime> resetsAt;
        if (description.reset) {
            resetsAt = remoteDate(jsonValue(answer, *description.reset));
        }
        // The fallback when `reset` is absent or its value gives no date. A bar with neither is
        // still added, without a reset time.
        if (!resetsAt && description.resetIn) {
            if (const auto seconds = remoteNumber(jsonValue(answer, *description.resetIn))) {
                resetsAt = validDate(
                    DateCoding::fromUnixSeconds(DateCoding::toUnixSeconds(now) + *seconds));
            }
        }
        output.bars.append(
            LimitBar{description.id, description.label, std::min(result, 100.0), resetsAt, {}});
    }
    // A plan alone is no result, so it is looked up only after at least one bar was read.
    if (output.bars.isEmpty()) {
        return std::nullopt;
    }
    if (plan) {
        if (const auto found = jsonValue(answer, *plan); found && found->isString()) {
            output.plan = found->toString();
        }
    }
    return output;
}

// Goes down one piece at a time: "a.0.b" on {"a": [{"b": 5}]} passes the array and its first item
// and ends at 5. Empty pieces are dropped, so "a..b" equals "a.b", and a path without pieces gives
// the root as it stands.
std::optional<QJsonValue> jsonValue(const QJsonValue& root, const QString& path) {
    QJsonValue current = root;
    const QStringList pieces = path.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        QJsonValue next;  // undefined: nothing found
        const auto index = pathIndex(piece);
        // An index counts only on an array; on an object "0" is an ordinary key. A name on an
        // array, or any piece on a number or text, finds nothing.
        if (index && current.isArray()) {
            const QJsonArray array = current.toArray();
            // pathIndex lets "-1" through, and this test turns it down: there is no counting from
            // the end.
            if (*index >= 0 && *index < array.size()) {
                next = array.at(static_cast<qsizetype>(*index));
            }
        } else if (current.isObject()) {
            next = current.toObject().value(piece);
        }
        if (next.isUndefined() || next.isNull()) {
            return std::nullopt;
        }
        current = next;
    }
    return current;
}

std::optional<double> remoteNumber(const std::optional<QJsonValue>& value) {
    if (!value) {
        return std::nullopt;
    }
    return JsonNumbers::finite(*value);
}

std::optional<QDateTime> remoteDate(const std::optional<QJsonValue>& value) {
    // Numbers go first: 1700000000000 is divided down to 1700000000 seconds, while 1700000000 is
    // used as it is. A text of digits is not taken as a count; it goes to the date parser.
    if (const auto number = remoteNumber(value)) {
        // Above 10^10 a count of seconds would lie past the year 2286: such values are
        // milliseconds.
        const double seconds = *number > 1e10 ? *number / 1000.0 : *number;
        return validDate(DateCoding::fromUnixSeconds(seconds));
    }
    if (value && value->isString()) {
        return InternetDate::parse(value->toString(), InternetDate::Fraction::either);
    }
    return std::nullopt;
}
