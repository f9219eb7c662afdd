/*
 * Checks that two differently shaped answers, a summary of groups and buckets and a status with
 * models nested at any depth, become limit bars, and how plan names and error texts are derived.
 * Inputs are short JSON texts or recorded fixtures; results are compared as whole bars or, where
 * only these matter, as "id percent" lines. The answers tell what remains while a bar tells what
 * is spent, so 0.25 remaining becomes 75. Malformed parts cost bars or reset times but never count
 * as an error of the parser.
 */
#include "Fixtures.h"
#include "readers/antigravity/GeminiError.h"
#include "readers/antigravity/GeminiProvider.h"
#include "readers/antigravity/QuotaParsing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Text that can't be parsed gives an empty object, because a null document is not an array. A
// typing mistake in a row's JSON therefore looks like an answer without bars.
QJsonValue json(const QByteArray& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QJsonValue recorded(const QString& name) {
    return json(fixture(QStringLiteral("antigravity/") + name));
}

QDateTime utc(int day, int hour, int ms = 0) {
    return QDateTime(QDate(2025, 6, day), QTime(hour, 0, 0, ms), Qt::UTC);
}

// "id percent" per bar, for readable comparisons.
QStringList summary(const QList<LimitBar>& bars) {
    QStringList out;
    for (const LimitBar& bar : bars) {
        // Name and reset time are left out. QString::number writes whole values without decimals,
        // so 50.0 reads "50".
        out.append(bar.id + QLatin1Char(' ') + QString::number(bar.percent));
    }
    return out;
}

// A quota summary with one group holding one bucket.
QJsonObject oneBucket(const QString& group, const QJsonObject& bucket) {
    return QJsonObject{{"groups", QJsonArray{QJsonObject{{"displayName", group},
                                                         {"buckets", QJsonArray{bucket}}}}}};
}

}  // namespace

class TestAntigravityQuota : public QObject {
    Q_OBJECT

private slots:
    void quotaSummaryMapsGroupsAndBuckets() {
        // Gemini five-hour and weekly buckets, a Claude & GPT five-hour bucket whose reset text
        // lacks the "T" (bar kept, no reset, counted as spent), and the groups "Other" and one
        // without a name ignored.
        const QList<LimitBar> bars =
            parseCloudQuota(recorded(QStringLiteral("quota-summary.json")).toObject());
        QCOMPARE(bars.size(), 3);
        QCOMPARE(bars[0], (LimitBar{"gemini-session", "Session limit", 62.5, utc(1, 10), {}}));
        // The 250 milliseconds show that the fraction of the reset time survives parsing.
        QCOMPARE(bars[1], (LimitBar{"gemini-weekly", "Weekly limit", 25, utc(5, 0, 250), {}}));
        QCOMPARE(bars[2], (LimitBar{"gemini-claude", "Claude & GPT models", 100, {}, {}}));
    }

    void wrappedAndUnwrappedAnswersAgree() {
        const QJsonObject wrapped = recorded(QStringLiteral("quota-summary.json")).toObject();
        const QJsonObject inner = wrapped.value("response").toObject();
        QCOMPARE(parseCloudQuota(inner), parseCloudQuota(wrapped));
        // A "response" that isn't an object leaves the answer itself as the root.
        QJsonObject sideBySide = inner;
        // The text sits beside the real "groups" member, so treating "response" as the root
        // whenever it is present would lose every bar.
        sideBySide.insert("response", "ok");
        QCOMPARE(parseCloudQuota(sideBySide), parseCloudQuota(inner));
    }

    void summaryShape_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("bars");
        QTest::newRow("no groups") << QByteArray(R"({"response": {}})") << QStringList{};
        QTest::newRow("groups not a list") << QByteArray(R"({"groups": {}})") << QStringList{};
        // One entry that isn't an object spoils the whole list: the valid Gemini group before it
        // would have given "gemini-session 50" but is dropped too.
        QTest::newRow("a group that is not an object")
            << QByteArray(R"({"groups": [{"displayName": "Gemini",
                 "buckets": [{"window": "5h", "remainingFraction": 0.5}]}, 3]})")
            << QStringList{};
        // A bad bucket is less costly than a bad group. It takes its good neighbour with it, but
        // the GPT group after it still counts.
        QTest::newRow("a bucket that is not an object skips its group")
            << QByteArray(R"({"groups": [
                 {"displayName": "Gemini", "buckets": [{"window": "5h"}, "x"]},
                 {"displayName": "GPT", "buckets": [{"window": "weekly", "remainingFraction": 0.5}]}]})")
            << QStringList{"gemini-claude-weekly 50"};
        // The name fits both kinds, so the order of the tests matters: Gemini is looked for first.
        QTest::newRow("gemini wins over claude in one name")
            << QByteArray(R"({"groups": [{"displayName": "Gemini and Claude",
                 "buckets": [{"window": "weekly", "remainingFraction": 0.5}]}]})")
            << QStringList{"gemini-weekly 50"};
        // A bucket can be recognised by its name alone: the first has an unknown window "1h" and
        // the second has no window, yet both give bars.
        QTest::newRow("names are matched in any case")
            << QByteArray(R"({"groups": [{"displayName": "gEmInI",
                 "buckets": [{"displayName": "five hour", "window": "1h", "remainingFraction": 0.5},
                             {"displayName": "WEEKLY", "remainingFraction": 0.5}]}]})")
            << QStringList{"gemini-session 50", "gemini-weekly 50"};
        // In contrast to names, "5H" and "Weekly" don't match "5h" and "weekly". With no bucket
        // name to fall back on, nothing is left.
        QTest::newRow("window texts are exact")
            << QByteArray(R"({"groups": [{"displayName": "Gemini",
                 "buckets": [{"window": "5H", "remainingFraction": 0.5},
                             {"window": "Weekly", "remainingFraction": 0.5}]}]})")
            << QStringList{};
        // Both Gemini groups map to one bar: 0.9 remaining gives 10, then 0.25 replaces it with
        // 75. The bar still comes before the Claude one, although its last value was read later.
        QTest::newRow("later bucket replaces, across groups")
            << QByteArray(R"({"groups": [
                 {"displayName": "Gemini Pro", "buckets": [{"window": "5h", "remainingFraction": 0.9}]},
                 {"displayName": "Claude", "buckets": [{"window": "5h", "remainingFraction": 0.5}]},
                 {"displayName": "Gemini Flash", "buckets": [{"window": "5h", "remainingFraction": 0.25}]}]})")
            << QStringList{"gemini-session 75", "gemini-claude 50"};
        // The answer has GPT before Gemini and weekly before five-hour, the reverse of the order
        // expected in the result.
        QTest::newRow("fixed order whatever the answer order")
            << QByteArray(R"({"groups": [
                 {"displayName": "GPT", "buckets": [{"window": "weekly", "remainingFraction": 0.5},
                                                    {"window": "5h", "remainingFraction": 0.5}]},
                 {"displayName": "Gemini", "buckets": [{"window": "weekly", "remainingFraction": 0.5},
                                                       {"window": "5h", "remainingFraction": 0.5}]}]})")
            << QStringList{"gemini-session 50", "gemini-weekly 50", "gemini-claude 50",
                           "gemini-claude-weekly 50"};
    }
    void summaryShape() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, bars);
        QCOMPARE(summary(parseCloudQuota(json(answer).toObject())), bars);
    }

    // The percentage is (1 - fraction) * 100, held within 0 to 100. Without a usable fraction, the
    // mere presence of "resetTime" decides: present means fully spent, absent means nothing spent.
    void fractionToPercent_data() {
        QTest::addColumn<QJsonObject>("bucket");
        QTest::addColumn<double>("percent");
        QTest::newRow("reset but no fraction") << QJsonObject{{"resetTime", "x"}} << 100.0;
        // A null member still counts as present, so asking whether the value is null would wrongly
        // give 0 here.
        QTest::newRow("reset null, no fraction")
            << QJsonObject{{"resetTime", QJsonValue()}} << 100.0;
        QTest::newRow("neither") << QJsonObject{} << 0.0;
        // 1 - 1.25 would give -25, which is raised to 0. The negative fraction below would give
        // 150, which is lowered to 100.
        QTest::newRow("above one") << QJsonObject{{"remainingFraction", 1.25}} << 0.0;
        QTest::newRow("negative") << QJsonObject{{"remainingFraction", -0.5}} << 100.0;
        QTest::newRow("part") << QJsonObject{{"remainingFraction", 0.375}} << 62.5;
        QTest::newRow("true is one") << QJsonObject{{"remainingFraction", true}} << 0.0;
        QTest::newRow("false is zero") << QJsonObject{{"remainingFraction", false}} << 100.0;
        // Read as a number the text would give 50. It counts as no fraction instead, and the reset
        // time, though itself unreadable, makes it 100.
        QTest::newRow("text is no number")
            << QJsonObject{{"remainingFraction", "0.5"}, {"resetTime", 5}} << 100.0;
    }
    void fractionToPercent() {
        QFETCH(QJsonObject, bucket);
        QFETCH(double, percent);
        // Without a known window the cloud parser would skip the bucket and return no bar.
        bucket.insert("window", "5h");
        const QList<LimitBar> bars = parseCloudQuota(oneBucket("Gemini", bucket));
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars[0].percent, percent);
        // Same rules on the user-status side.
        const QJsonObject model{{"label", "Gemini"}, {"quotaInfo", bucket}};
        // The model is passed as the root itself, which the walk accepts without a list around it.
        // value(0) returns a default bar where an index into an empty list would stop the test.
        QCOMPARE(parseUserStatusQuota(model).value(0).percent, percent);
    }

    void resetTimes_data() {
        QTest::addColumn<QJsonValue>("reset");
        QTest::addColumn<std::optional<QDateTime>>("resetsAt");
        QTest::newRow("whole seconds")
            << QJsonValue("2025-06-01T10:00:00Z") << std::optional(utc(1, 10));
        QTest::newRow("fraction") << QJsonValue("2025-06-01T10:00:00.250Z")
                                  << std::optional(utc(1, 10, 250));
        // Noon at +02:00 is 10:00 UTC; QDateTime compares the moment, not the way it was written.
        QTest::newRow("offset") << QJsonValue("2025-06-01T12:00:00+02:00")
                                << std::optional(utc(1, 10));
        QTest::newRow("no T") << QJsonValue("2025-06-01 10:00:00Z") << std::optional<QDateTime>();
        // A time without a zone is refused, as reading it as local time would make the result
        // depend on the machine.
        QTest::newRow("no zone") << QJsonValue("2025-06-01T10:00:00") << std::optional<QDateTime>();
        QTest::newRow("a number") << QJsonValue(1748772000) << std::optional<QDateTime>();
    }
    void resetTimes() {
        QFETCH(QJsonValue, reset);
        QFETCH(std::optional<QDateTime>, resetsAt);
        // The bucket has no fraction, so the presence of "resetTime" makes it a bar at 100 even
        // where the time can't be read. That's why one bar is expected in every row.
        const QList<LimitBar> bars = parseCloudQuota(
            oneBucket("Claude", QJsonObject{{"window", "weekly"}, {"resetTime", reset}}));
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars[0].resetsAt, resetsAt);
    }

    void userStatusKeepsTheHighestOfEachKind() {
        // Gemini models at 30 % and 70 %, a Claude model at 50 %, one unrelated model.
        const QList<LimitBar> bars =
            parseUserStatusQuota(recorded(QStringLiteral("user-status.json")));
        QCOMPARE(bars.size(), 2);
        // Searched by id, since the order of the bars is not what this test is about.
        const auto gemini = std::find_if(
            bars.begin(), bars.end(), [](const LimitBar& b) { return b.id == "gemini-session"; });
        QVERIFY(gemini != bars.end());
        // The reset time has to come from the same model as the 70 %, not from whichever model was
        // read last.
        QCOMPARE(*gemini, (LimitBar{"gemini-session", "Session limit", 70, utc(1, 11), {}}));
        QVERIFY(bars.contains(LimitBar{"gemini-claude", "Claude & GPT models", 50, {}, {}}));
    }

    void userStatusWalk_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("bars");
        // The first model counts as Claude (50) and the second as GPT (75), since the earlier
        // field wins over a contrary later one. Both share a bar that keeps the higher 75. It
        // comes before the Gemini bar here, unlike in the cloud summary's fixed order.
        QTest::newRow("label before modelName before model")
            << QByteArray(R"([{"label": "Claude", "modelName": "Gemini",
                               "quotaInfo": {"remainingFraction": 0.5}},
                              {"modelName": "gpt-5", "model": "gemini",
                               "quotaInfo": {"remainingFraction": 0.25}},
                              {"model": "Gemini 3", "quotaInfo": {"remainingFraction": 0.5}}])")
            << QStringList{"gemini-claude 75", "gemini-session 50"};
        // The number 7 is no label and there is no "modelName", so "model" decides. An empty
        // "quotaInfo" still makes a bar, with nothing spent.
        QTest::newRow("label that is not text falls through")
            << QByteArray(R"({"label": 7, "model": "gemini", "quotaInfo": {}})")
            << QStringList{"gemini-session 0"};
        QTest::newRow("quotaInfo not an object") << QByteArray(R"([{"label": "Gemini",
                                                                    "quotaInfo": 0.5}])")
                                                 << QStringList{};
        // The outer model is of no known kind and gives no bar, but the walk still goes down into
        // its "quotaInfo" and finds the inner one: 0.1 remaining gives 90.
        QTest::newRow("nested inside quotaInfo")
            << QByteArray(R"({"label": "Other", "quotaInfo": {"inner": {"label": "GPT-5",
                              "quotaInfo": {"remainingFraction": 0.1}}}})")
            << QStringList{"gemini-claude 90"};
        QTest::newRow("no models")
            << QByteArray(R"({"userStatus": {"name": "x"}})") << QStringList{};
    }
    void userStatusWalk() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, bars);
        QCOMPARE(summary(parseUserStatusQuota(json(answer))), bars);
    }

    // Both models are at 50 %, so a later one may replace the bar only if it is strictly higher.
    // Replacing on equality would lose the reset time, as the second model has none.
    void equalPercentKeepsTheEarlierReset() {
        const QList<LimitBar> bars = parseUserStatusQuota(json(
            R"([{"label": "Gemini A", "quotaInfo": {"remainingFraction": 0.5,
                  "resetTime": "2025-06-01T10:00:00Z"}},
                 {"label": "Gemini B", "quotaInfo": {"remainingFraction": 0.5}}])"));
        QCOMPARE(bars.value(0).resetsAt, std::optional(utc(1, 10)));
    }

    void planName_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<std::optional<QString>>("plan");
        // The empty text is a marker: the test then reads the recorded status instead of parsing
        // the row.
        QTest::newRow("fixture: ultra tier beside a free plan name")
            << QByteArray() << std::optional<QString>("Ultra");
        QTest::newRow("userTier id") << QByteArray(R"({"userTier": {"id": "g1-ultra-tier"}})")
                                     << std::optional<QString>("Ultra");
        QTest::newRow("planName") << QByteArray(R"({"a": [{"planName": "Pro"}]})")
                                  << std::optional<QString>("Pro");
        // Neither "ultra" nor "pro" occurs in the tier's texts, so there is no plan name to show.
        QTest::newRow("free tier")
            << QByteArray(R"({"currentTier": {"id": "free-tier", "name": "Free"}})")
            << std::optional<QString>();
        // The match is on any part of the text, without regard to case or word boundaries:
        // "Improved" contains "pro".
        QTest::newRow("pro inside a word")
            << QByteArray(R"({"planName": "Improved"})") << std::optional<QString>("Pro");
        // All texts are searched for "ultra" before "pro" is considered. Stopping at the first
        // text that matches either would give "Pro".
        QTest::newRow("ultra anywhere beats an earlier pro")
            << QByteArray(
                   R"({"paidTier": {"name": "Pro"}, "deep": {"userTier": {"name": "ULTRA"}}})")
            << std::optional<QString>("Ultra");
        QTest::newRow("tier members that are not text")
            << QByteArray(R"({"paidTier": {"id": 3, "name": ["pro"]}})")
            << std::optional<QString>();
        // A tier is read through its "id" and "name" members, so a bare text in its place is
        // ignored even though it says "pro".
        QTest::newRow("tier that is not an object")
            << QByteArray(R"({"paidTier": "pro"})") << std::optional<QString>();
        QTest::newRow("other keys are not read")
            << QByteArray(R"({"tier": "pro", "name": "pro"})") << std::optional<QString>();
    }
    void planName() {
        QFETCH(QByteArray, answer);
        QFETCH(std::optional<QString>, plan);
        const QJsonValue value =
            answer.isEmpty() ? recorded(QStringLiteral("user-status.json")) : json(answer);
        QCOMPARE(GeminiProvider::planName(value), plan);
    }

    void planTextsAreCollectedInWalkOrder() {
        // The id and name of a tier are joined by a space and put in lower case, and a tier
        // without either still adds an empty text. QJsonObject sorts its members by key, so
        // "paidTier" coming before "currentTier" follows the order in which the parser asks for
        // them, not their place in the text.
        QCOMPARE(parseGeminiPlan(json(R"({"paidTier": {"id": "A", "name": "B"}, "currentTier": {},
                                         "planName": "C"})")),
                 (QStringList{"a b", "", "c"}));
    }

    void errorTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // Status 0 stands for no answer at all and gets advice for the user in place of a number.
        QTest::newRow("no answer") << 0 << "Open Antigravity to update Gemini";
        QTest::newRow("403") << 403 << "Antigravity error 403";
        QTest::newRow("500") << 500 << "Antigravity error 500";
    }
    void errorTexts() {
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(GeminiError::fromStatus(status).description(), text);
        // This text takes no status, so it must be the same in every row. The dash is written as
        // UTF-8 bytes, hence the conversion with fromUtf8.
        QCOMPARE(GeminiError::badResponse().description(),
                 QString::fromUtf8("Antigravity changed \xE2\x80\x94 we're on it. Numbers return "
                                   "after an app update."));
    }
};

QTEST_GUILESS_MAIN(TestAntigravityQuota)
#include "tst_antigravity_quota.moc"
