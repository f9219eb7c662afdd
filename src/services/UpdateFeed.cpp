/*
 * Decides which release, if any, a downloaded feed offers. The detached signature is checked over
 * the raw bytes first, and only then are they parsed, turned item by item into checked values, and
 * searched for the highest build above ours. Refusals come back as a sentence in the reading's
 * error, while a feed with nothing newer gives neither an update nor an error.
 */
#include "services/UpdateFeed.h"

#include "platform/JsonNumbers.h"
#include "services/SigningKey.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace UpdateFeed {
namespace {

QString unsignedText() {
    return QStringLiteral("The update feed is not signed with Meterwick's key.");
}
QString damagedText() {
    return QStringLiteral("The update feed could not be read.");
}

// Zero and negative numbers are refused along with whatever JsonNumbers::whole turns down.
std::optional<qint64> positiveWholeNumber(const QJsonValue& value) {
    const std::optional<qint64> number = JsonNumbers::whole(value);
    if (!number || *number < 1) {
        return std::nullopt;
    }
    return number;
}

std::optional<QUrl> webAddress(const QJsonValue& value) {
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        return std::nullopt;
    }
    return url;
}

// A missing or mistyped field reads as empty or absent, as does every field of a value that is not
// an object, so the one test below catches them all.
std::optional<UpdateItem> item(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    UpdateItem result;
    result.version = object.value(QLatin1String("version")).toString().trimmed();
    const auto build = positiveWholeNumber(object.value(QLatin1String("build")));
    const auto length = positiveWholeNumber(object.value(QLatin1String("length")));
    const auto url = webAddress(object.value(QLatin1String("url")));
    const auto page = webAddress(object.value(QLatin1String("page")));
    result.signature = decodeSignature(object.value(QLatin1String("signature")).toString());
    // The size limit itself is allowed: a length of 536870912 passes and 536870913 is refused.
    if (result.version.isEmpty() || !build || !length || *length > kMaxUpdateBytes || !url ||
        !page || result.signature.isEmpty()) {
        return std::nullopt;
    }
    result.build = *build;
    result.length = *length;
    result.url = *url;
    result.page = *page;
    return result;
}

}  // namespace

Reading read(const QByteArray& feed, const QByteArray& signature, const SigningKey& key,
             qint64 ourBuild) {
    const QByteArray rawSignature = decodeSignature(QString::fromLatin1(signature));
    if (rawSignature.isEmpty() || !key.verify(feed, rawSignature)) {
        return {std::nullopt, unsignedText()};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(feed, &parseError);
    // A document whose top level is not an object has no "items" and is refused as damaged. An
    // empty array is well formed and simply offers nothing.
    const QJsonValue items = document.object().value(QLatin1String("items"));
    if (parseError.error != QJsonParseError::NoError || !items.isArray()) {
        return {std::nullopt, damagedText()};
    }
    Reading reading;
    for (const QJsonValue& value : items.toArray()) {
        const auto candidate = item(value);
        // A signed feed with a broken item is a publishing mistake; offer nothing from it
        // rather than guess which items were meant.
        if (!candidate) {
            return {std::nullopt, damagedText()};
        }
        // With ourBuild 10 and builds 9, 12 and 11, this skips 9, takes 12 and keeps it over 11.
        // Of two items with the same build the first stays.
        if (candidate->build > ourBuild &&
            (!reading.update || candidate->build > reading.update->build)) {
            reading.update = candidate;
        }
    }
    return reading;
}

}  // namespace UpdateFeed
