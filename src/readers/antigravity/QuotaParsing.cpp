/*
 * Reads limit bars and plan texts out of the JSON answers. The quota summary has a known layout of
 * groups and buckets and fills four fixed slots; the user status is searched at any depth. Both go
 * through modelKind to pick the bar and quotaBar to turn a remaining fraction into a used
 * percentage. Plan texts are first gathered in lower case and then searched for known names.
 * Unexpected shapes give empty results, not errors.
 */
#include "readers/antigravity/QuotaParsing.h"

#include "readers/InternetDate.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString kRemainingFraction = QStringLiteral("remainingFraction");
const QString kResetTime = QStringLiteral("resetTime");
const QString kDisplayName = QStringLiteral("displayName");

// The array when `value` is one whose every element is an object.
std::optional<QJsonArray> arrayOfObjects(const QJsonValue& value) {
    if (!value.isArray()) {
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    // A single stray element makes the whole array unusable, so callers may use toObject() on the
    // elements without checking.
    for (const QJsonValue& element : array) {
        if (!element.isObject()) {
            return std::nullopt;
        }
    }
    return array;
}

// An empty string counts as present, so a caller's value_or fallback applies just to a missing or
// non-text member.
std::optional<QString> text(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// Matches inside longer words too: "ChatGPT" contains "gpt".
bool containsWord(const QString& haystack, const QString& word) {
    return haystack.contains(word, Qt::CaseInsensitive);
}

// A quota's share used and reset time. A quota that names a reset but no fraction is spent;
// one with neither is untouched.
LimitBar quotaBar(const QString& id, const QString& label, const QJsonObject& quota) {
    // A fraction of another type, such as text or null, is treated as missing. Example: 0.25
    // remaining gives (1 - 0.25) * 100 = 75 percent used.
    const QJsonValue fractionValue = quota.value(kRemainingFraction);
    double fraction = 1.0;
    if (fractionValue.isDouble()) {
        fraction = fractionValue.toDouble();
    } else if (fractionValue.isBool()) {
        fraction = fractionValue.toBool() ? 1.0 : 0.0;
    } else if (quota.contains(kResetTime)) {
        fraction = 0.0;
    }
    double percent = (1.0 - fraction) * 100.0;
    // Tested before the clamp, because NaN compares false with both bounds and would pass through
    // std::clamp unchanged. It counts as fully used.
    if (std::isnan(percent)) {
        percent = 100.0;
    }
    // Fractions outside 0 to 1 are cut off: 1.2 remaining would be -20 and becomes 0, and -0.5
    // would be 150 and becomes 100.
    percent = std::clamp(percent, 0.0, 100.0);

    LimitBar bar{id, label, percent, std::nullopt, std::nullopt};
    // A reset of another type gives no time here, although its mere presence already counted as
    // spent above when the fraction was missing.
    const QJsonValue reset = quota.value(kResetTime);
    if (reset.isString()) {
        bar.resetsAt = InternetDate::parse(reset.toString(), InternetDate::Fraction::either);
    }
    return bar;
}

// The claude kind also covers GPT models, which share its bars. Quotas of kind other are left out
// by both parsers.
enum class ModelKind { gemini, claude, other };

// Gemini wins when a name mentions both.
ModelKind modelKind(const QString& name) {
    if (containsWord(name, QStringLiteral("gemini"))) {
        return ModelKind::gemini;
    }
    if (containsWord(name, QStringLiteral("claude")) || containsWord(name, QStringLiteral("gpt"))) {
        return ModelKind::claude;
    }
    return ModelKind::other;
}

// Visits the whole tree and merges what it finds into bars, keeping one bar for each id. As only
// two ids are made here, the list holds at most two bars.
void walkUserStatus(const QJsonValue& value, QList<LimitBar>& bars) {
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray()) {
            walkUserStatus(element, bars);
        }
        return;
    }
    if (!value.isObject()) {
        return;
    }
    const QJsonObject object = value.toObject();
    const QJsonValue quotaInfo = object.value(QStringLiteral("quotaInfo"));
    if (quotaInfo.isObject()) {
        // The first of label, modelName and model that holds text names the model.
        const QString name =
            text(object, QStringLiteral("label"))
                .value_or(text(object, QStringLiteral("modelName"))
                              .value_or(text(object, QStringLiteral("model")).value_or(QString())));
        std::optional<LimitBar> bar;
        switch (modelKind(name)) {
            case ModelKind::gemini:
                bar = quotaBar(QStringLiteral("gemini-session"), QStringLiteral("Session limit"),
                               quotaInfo.toObject());
                break;
            case ModelKind::claude:
                bar = quotaBar(QStringLiteral("gemini-claude"),
                               QStringLiteral("Claude & GPT models"), quotaInfo.toObject());
                break;
            case ModelKind::other:
                break;
        }
        if (bar) {
            // Several models can share one id, and the most used one stands for them: Gemini
            // models at 20 and 65 percent give one bar at 65. The whole bar is replaced, so the
            // reset time belongs to the percentage shown.
            const auto same = std::find_if(bars.begin(), bars.end(),
                                           [&](const LimitBar& b) { return b.id == bar->id; });
            if (same == bars.end()) {
                bars.append(*bar);
            } else if (bar->percent > same->percent) {
                *same = *bar;
            }
        }
    }
    // Goes on into the members even when this object had a quota, since more models may be nested
    // below.
    for (auto it = object.begin(); it != object.end(); ++it) {
        walkUserStatus(it.value(), bars);
    }
}

// Gathers texts from every level without deciding anything; geminiPlanName makes the choice.
// Repeats do no harm, because it just asks whether some text mentions a word.
void walkPlan(const QJsonValue& value, QStringList& texts) {
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray()) {
            walkPlan(element, texts);
        }
        return;
    }
    if (!value.isObject()) {
        return;
    }
    const QJsonObject object = value.toObject();
    for (const QString& key :
         {QStringLiteral("paidTier"), QStringLiteral("currentTier"), QStringLiteral("userTier")}) {
        const QJsonValue tier = object.value(key);
        if (!tier.isObject()) {
            continue;
        }
        QStringList parts;
        for (const QString& member : {QStringLiteral("id"), QStringLiteral("name")}) {
            if (const auto part = text(tier.toObject(), member)) {
                parts.append(*part);
            }
        }
        // An id "Pro-Tier" and a name "Plan" become "pro-tier plan". A tier with neither adds an
        // empty text, which matches no plan name.
        texts.append(parts.join(QLatin1Char(' ')).toLower());
    }
    if (const auto planName = text(object, QStringLiteral("planName"))) {
        texts.append(planName->toLower());
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        walkPlan(it.value(), texts);
    }
}

}  // namespace

// Accepts the answer bare or wrapped in a "response" object. An empty result makes the provider
// fall back on the user status.
QList<LimitBar> parseCloudQuota(const QJsonObject& answer) {
    const QJsonValue wrapped = answer.value(QStringLiteral("response"));
    const QJsonObject root = wrapped.isObject() ? wrapped.toObject() : answer;
    const auto groups = arrayOfObjects(root.value(QStringLiteral("groups")));
    if (!groups) {
        return {};
    }

    std::optional<LimitBar> session, weekly, claude, claudeWeekly;
    for (const QJsonValue& groupValue : *groups) {
        const QJsonObject group = groupValue.toObject();
        // A group without a name becomes "Models", which is of kind other, so it is skipped.
        const ModelKind kind =
            modelKind(text(group, kDisplayName).value_or(QStringLiteral("Models")));
        if (kind == ModelKind::other) {
            continue;
        }
        const auto buckets = arrayOfObjects(group.value(QStringLiteral("buckets")));
        if (!buckets) {
            continue;
        }
        for (const QJsonValue& bucketValue : *buckets) {
            const QJsonObject bucket = bucketValue.toObject();
            const QString bucketName = text(bucket, kDisplayName).value_or(QString());
            const auto window = text(bucket, QStringLiteral("window"));
            // Either the window or the bucket's name is enough; an absent window equals neither
            // text. The five-hour test is used first below, so a bucket that matches both counts
            // as five-hour.
            const bool fiveHour = window == QStringLiteral("5h") ||
                                  containsWord(bucketName, QStringLiteral("Five Hour"));
            const bool isWeekly = window == QStringLiteral("weekly") ||
                                  containsWord(bucketName, QStringLiteral("Weekly"));
            // Later buckets replace earlier ones of the same slot, across groups too.
            if (kind == ModelKind::gemini) {
                if (fiveHour) {
                    session = quotaBar(QStringLiteral("gemini-session"),
                                       QStringLiteral("Session limit"), bucket);
                } else if (isWeekly) {
                    weekly = quotaBar(QStringLiteral("gemini-weekly"),
                                      QStringLiteral("Weekly limit"), bucket);
                }
            } else if (fiveHour) {
                claude = quotaBar(QStringLiteral("gemini-claude"),
                                  QStringLiteral("Claude & GPT models"), bucket);
            } else if (isWeekly) {
                claudeWeekly = quotaBar(QStringLiteral("gemini-claude-weekly"),
                                        QStringLiteral("Claude & GPT weekly"), bucket);
            }
        }
    }

    QList<LimitBar> bars;
    // The order of the bars is fixed here, whatever order the groups and buckets came in; slots
    // that were never filled are left out.
    for (const auto& slot : {session, weekly, claude, claudeWeekly}) {
        if (slot) {
            bars.append(*slot);
        }
    }
    return bars;
}

QList<LimitBar> parseUserStatusQuota(const QJsonValue& value) {
    QList<LimitBar> bars;
    walkUserStatus(value, bars);
    return bars;
}

QStringList parseGeminiPlan(const QJsonValue& value) {
    QStringList texts;
    walkPlan(value, texts);
    return texts;
}

// Expects lower-case texts, as walkPlan makes them, because this search is case-sensitive. Ultra
// is tested first and so wins when the texts mention both: "pro" and "ultra" together give
// "Ultra".
std::optional<QString> geminiPlanName(const QStringList& texts) {
    const auto mentions = [&texts](const QString& word) {
        return std::any_of(texts.begin(), texts.end(),
                           [&word](const QString& text) { return text.contains(word); });
    };
    if (mentions(QStringLiteral("ultra"))) {
        return QStringLiteral("Ultra");
    }
    if (mentions(QStringLiteral("pro"))) {
        return QStringLiteral("Pro");
    }
    return std::nullopt;
}
