/*
 * Feeds JSON usage answers to the mapping functions for Claude and compares the limit bars, money
 * texts and settings that come back. Inline rows and a recorded fixture are turned into JSON
 * objects and handed to the function under test, and the resulting bars or missing values are
 * checked. Time, locale and time zone are passed in as constants, so the results do not depend on
 * the machine's clock or region. The mapping of limits also takes a set of downloaded readers,
 * which is consulted before the built-in mapping and has to be empty again before the next test
 * starts.
 */
#include "Fixtures.h"
#include "platform/Defaults.h"
#include "readers/DownloadedReaders.h"
#include "readers/RemoteReader.h"
#include "readers/claude/ClaudeExtraUsage.h"
#include "readers/claude/ClaudeUsageMapping.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Malformed JSON gives a null document, and object() on that is an empty object, so a typo in a
// row shows up as an answer without keys and not as a parse error.
QJsonObject object(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

QJsonObject recordedUsage() {
    return QJsonDocument::fromJson(fixture("claude/oauth-usage.json")).object();
}

QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Noon UTC is 13:00 in Berlin on this day, so both clocks agree on the month; the tests that need
// them to differ pass their own time.
const QDateTime kNow = utc(2026, 12, 16, 12, 0);
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QTimeZone kBerlin("Europe/Berlin");

// Keeps the order of the bars, so comparing the list checks their sequence as well as their
// presence.
QStringList ids(const QList<LimitBar>& bars) {
    QStringList list;
    for (const LimitBar& bar : bars) {
        list.append(bar.id);
    }
    return list;
}

}  // namespace

class TestClaudeUsage : public QObject {
    Q_OBJECT

    DownloadedReaders downloaded_;

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed check, so
    // a reader installed by one test cannot decide the bars in the next.
    void cleanup() { downloaded_.replace({}); }

    void mapsAUsageAnswer() {
        const LimitsResult result = parseClaudeUsage(recordedUsage(), kNow, downloaded_);
        QVERIFY(result.ok());
        QCOMPARE(result.bars.size(), 3);
        QCOMPARE(result.bars[0], (LimitBar{"five_hour", "Current session", 42.0,
                                           utc(2026, 12, 16, 11, 0), std::nullopt}));
        // A limit without a reset time still becomes a bar; only its reset field stays empty.
        QCOMPARE(result.bars[1],
                 (LimitBar{"seven_day", "This week", 7.0, std::nullopt, std::nullopt}));
        QCOMPARE(result.bars[2], (LimitBar{"seven_day_sonnet", "This week (Sonnet)", 3.0,
                                           utc(2026, 12, 20, 8, 0), std::nullopt}));
    }

    // Where five_hour is the bad limit, seven_day stays usable, so the expected list shows that a
    // bad limit drops only itself and not the whole answer.
    void keepsTheDisplayOrderAndSkipsUnusableLimits_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("expected");  // empty: "Unexpected response"

        QTest::newRow("all four, shuffled")
            << QByteArray(R"({"seven_day_sonnet":{"utilization":1},"seven_day_opus":)"
                          R"({"utilization":2},"seven_day":{"utilization":3},"five_hour":)"
                          R"({"utilization":4}})")
            << QStringList{"five_hour", "seven_day", "seven_day_opus", "seven_day_sonnet"};
        QTest::newRow("null limit") << QByteArray(R"({"five_hour":null,"seven_day":)"
                                                  R"({"utilization":3}})")
                                    << QStringList{"seven_day"};
        QTest::newRow("null utilization")
            << QByteArray(R"({"five_hour":{"utilization":null},"seven_day":{"utilization":3}})")
            << QStringList{"seven_day"};
        QTest::newRow("text utilization")
            << QByteArray(R"({"five_hour":{"utilization":"4"},"seven_day":{"utilization":3}})")
            << QStringList{"seven_day"};
        QTest::newRow("boolean utilization")
            << QByteArray(R"({"five_hour":{"utilization":true},"seven_day":{"utilization":3}})")
            << QStringList{"seven_day"};
        QTest::newRow("limit not an object")
            << QByteArray(R"({"five_hour":4,"seven_day":{"utilization":3}})")
            << QStringList{"seven_day"};
        // Keys are matched exactly and with case, so Five_Hour is not five_hour. With no known
        // limit left, the answer counts as an error and not as a success without bars.
        QTest::newRow("only unknown keys")
            << QByteArray(R"({"seven_day_oauth_apps":{"utilization":3},"Five_Hour":)"
                          R"({"utilization":1}})")
            << QStringList{};
        QTest::newRow("empty") << QByteArray("{}") << QStringList{};
    }
    void keepsTheDisplayOrderAndSkipsUnusableLimits() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, expected);
        const LimitsResult result = parseClaudeUsage(object(answer), kNow, downloaded_);
        if (expected.isEmpty()) {
            QVERIFY(!result.ok());
            QCOMPARE(result.error->text, QStringLiteral("Unexpected response"));
            QCOMPARE(result.error->kind, ReadError::Kind::other);
            return;
        }
        QVERIFY(result.ok());
        QCOMPARE(ids(result.bars), expected);
    }

    void readsResetTimes_data() {
        QTest::addColumn<QJsonValue>("resetsAt");
        QTest::addColumn<QDateTime>("expected");  // invalid: none
        // Times are rounded to the nearest minute, and the half minute goes up: 10:59:30 becomes
        // 11:00, while 10:59:29.900 in the next row goes back to 10:59.
        QTest::newRow("30.0 s past rounds up")
            << QJsonValue("2026-12-16T10:59:30Z") << utc(2026, 12, 16, 11, 0);
        QTest::newRow("29.9 s past rounds down")
            << QJsonValue("2026-12-16T10:59:29.900Z") << utc(2026, 12, 16, 10, 59);
        // 12:00:10 at +01:00 is 11:00:10 UTC, which rounds down to 11:00.
        QTest::newRow("offset") << QJsonValue("2026-12-16T12:00:10+01:00")
                                << utc(2026, 12, 16, 11, 0);
        // Without a zone the text names no definite instant, so no time is given instead of one
        // that assumes local time or UTC.
        QTest::newRow("no zone") << QJsonValue("2026-12-16T10:59:30") << QDateTime();
        QTest::newRow("number") << QJsonValue(1797418800) << QDateTime();
        QTest::newRow("garbage") << QJsonValue("soon") << QDateTime();
    }
    void readsResetTimes() {
        QFETCH(QJsonValue, resetsAt);
        QFETCH(QDateTime, expected);
        // The utilization is good in each row, so an unreadable reset time must cost only the time
        // and not the bar.
        const QJsonObject answer{
            {"five_hour", QJsonObject{{"utilization", 150.5}, {"resets_at", resetsAt}}}};
        const LimitsResult result = parseClaudeUsage(answer, kNow, downloaded_);
        QVERIFY(result.ok());
        QCOMPARE(result.bars[0].percent, 150.5);  // passed on unclamped
        QCOMPARE(result.bars[0].resetsAt.value_or(QDateTime()), expected);
    }

    void aDownloadedReaderTakesPrecedence() {
        const QJsonObject answer = recordedUsage();
        // Both percent and resetIn point at seven_day.utilization, which is 7 in the recording.
        // The same number is therefore expected once as 7 % and once as seven seconds after kNow,
        // that is 12:00:07, without the rounding to a minute that the built-in mapping applies.
        auto reader = RemoteReader::decode(
            object(R"({"enabled":true,"plan":"tier","bars":[{"id":"weekly","label":"Week",)"
                   R"("percent":"seven_day.utilization","resetIn":"seven_day.utilization"}]})"));
        QVERIFY(reader);
        downloaded_.replace({{"claude", *reader}});
        LimitsResult result = parseClaudeUsage(answer, kNow, downloaded_);
        QCOMPARE(result.bars, (QList<LimitBar>{{"weekly", "Week", 7, kNow.addSecs(7), {}}}));

        // A reader that finds nothing hands over to the built-in mapping.
        reader->bars[0].percent = QStringLiteral("no.such.path");
        downloaded_.replace({{"claude", *reader}});
        QCOMPARE(ids(parseClaudeUsage(answer, kNow, downloaded_).bars),
                 (QStringList{"five_hour", "seven_day", "seven_day_sonnet"}));

        // So does one that is switched off, or one for another tool.
        reader->bars[0].percent = QStringLiteral("seven_day.utilization");
        // The path is valid again by now, so the switch alone is what keeps the reader from being
        // used.
        reader->enabled = false;
        downloaded_.replace({{"claude", *reader}});
        QCOMPARE(parseClaudeUsage(answer, kNow, downloaded_).bars.size(), 3);
        // Switched on again, so that only the tool name keeps it from matching.
        reader->enabled = true;
        downloaded_.replace({{"codex", *reader}});
        QCOMPARE(parseClaudeUsage(answer, kNow, downloaded_).bars.size(), 3);
    }

    void buildsTheExtraUsageBar_data() {
        QTest::addColumn<QByteArray>("overage");
        QTest::addColumn<QString>("balance");  // empty: none
        QTest::addColumn<QString>("label");    // empty: no bar
        QTest::addColumn<double>("percent");

        // Amounts arrive in hundredths of the currency: 1250 of 5000 reads $12.50 of $50.00, and
        // the share is 1250 / 5000 = 25 %.
        QTest::newRow("on") << QByteArray(R"({"is_enabled":true,"monthly_credit_limit":5000,)"
                                          R"("used_credits":1250,"currency":"usd"})")
                            << ""
                            << "Extra usage · $12.50 of $50.00" << 25.0;
        // A reason keeps the bar of a switched-off account visible and is appended with spaces for
        // the underscores. Without a reason, as in the next two rows, there is no bar, even when
        // the numbers are usable.
        QTest::newRow("off with a reason, lower-case currency")
            << QByteArray(R"({"is_enabled":false,"disabled_reason":"out_of_credits",)"
                          R"("monthly_credit_limit":5000,"used_credits":5000,"currency":"eur"})")
            << ""
            << "Extra usage · €50.00 of €50.00 · out of credits" << 100.0;
        QTest::newRow("off without a reason") << QByteArray(R"({"is_enabled":false})") << ""
                                              << "" << 0.0;
        QTest::newRow("off without a reason, with numbers")
            << QByteArray(R"({"is_enabled":false,"monthly_limit":5000,"used_credits":1})") << ""
            << "" << 0.0;
        // Only a real false switches the bar off. Other types count as on, and so does a missing
        // key, as in the rows below.
        QTest::newRow("is_enabled not a boolean counts as on")
            << QByteArray(R"({"is_enabled":"no","monthly_limit":1000,"used_credits":0})") << ""
            << "Extra usage · $0.00 of $10.00" << 0.0;
        // The limit may also come as monthly_limit. The balance is already formatted text and is
        // appended as passed in; the share, 500 / 2000 = 25 %, does not include it.
        QTest::newRow("balance, no currency means USD")
            << QByteArray(R"({"monthly_limit":2000,"used_credits":500})") << "$3.00"
            << "Extra usage · $5.00 of $20.00 · Balance $3.00" << 25.0;
        QTest::newRow("currency not text means USD")
            << QByteArray(R"({"monthly_limit":2000,"used_credits":500,"currency":7})") << ""
            << "Extra usage · $5.00 of $20.00" << 25.0;
        QTest::newRow("empty currency means USD")
            << QByteArray(R"({"monthly_limit":2000,"used_credits":500,"currency":""})") << ""
            << "Extra usage · $5.00 of $20.00" << 25.0;
        // 2500 / 1000 would be 250 %. The percent is capped at 100, while the label keeps the true
        // amounts.
        QTest::newRow("used above the limit")
            << QByteArray(R"({"monthly_limit":1000,"used_credits":2500})") << ""
            << "Extra usage · $25.00 of $10.00" << 100.0;
        // A limit of 0 would make the share 0 / 0, so it gives no bar.
        QTest::newRow("limit 0") << QByteArray(R"({"monthly_limit":0,"used_credits":0})") << ""
                                 << "" << 0.0;
        // The choice between the two names goes by presence and not by value: monthly_credit_limit
        // is there, so its null is used and the good monthly_limit does not step in.
        QTest::newRow("credit limit null beats monthly limit")
            << QByteArray(R"({"monthly_credit_limit":null,"monthly_limit":5000,)"
                          R"("used_credits":1})")
            << ""
            << "" << 0.0;
        QTest::newRow("limit as text")
            << QByteArray(R"({"monthly_limit":"5000","used_credits":1})") << ""
            << "" << 0.0;
        // Negative use gives no bar and is not raised to 0; missing use, in the next row, is not
        // taken as 0 either.
        QTest::newRow("used negative")
            << QByteArray(R"({"monthly_limit":5000,"used_credits":-1})") << ""
            << "" << 0.0;
        QTest::newRow("used missing") << QByteArray(R"({"monthly_limit":5000})") << ""
                                      << "" << 0.0;
        // 1e300 / 1e-300 overflows a double to infinity, and the cap still has to turn that into
        // 100.
        QTest::newRow("tiny limit")
            << QByteArray(R"({"monthly_limit":1e-300,"used_credits":1e300})") << ""
            << "" << 100.0;
    }
    void buildsTheExtraUsageBar() {
        QFETCH(QByteArray, overage);
        QFETCH(QString, balance);
        QFETCH(QString, label);
        QFETCH(double, percent);
        const auto bar = makeExtraUsageBar(
            object(overage), balance.isEmpty() ? std::nullopt : std::optional(balance), kNow, kUs,
            kBerlin);
        // A bar at 0 % is legitimate, as in the row with $0.00 of $10.00, so the percent alone
        // cannot stand for no bar. An empty label with 100 does expect a bar, but its huge amounts
        // are not compared.
        if (label.isEmpty() && percent == 0) {
            QVERIFY(!bar);
            return;
        }
        QVERIFY(bar);
        QCOMPARE(bar->id, QStringLiteral("extra_usage"));
        if (!label.isEmpty()) {
            QCOMPARE(bar->label, label);
        }
        QCOMPARE(bar->percent, percent);
        QVERIFY(!bar->wasReset);
    }

    // The month is the one in the zone passed in: 31 January 23:30 UTC is already 1 February 00:30
    // in Berlin, so the next month is March, which starts there at 23:00 UTC on 28 February.
    void extraUsageResetsAtTheNextLocalMonth_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("expected");
        // The reset is midnight on the first of the next month in Berlin. Berlin is at UTC+1 in
        // winter, so 1 January 00:00 there is 31 December 23:00 UTC.
        QTest::newRow("mid-December") << kNow << utc(2026, 12, 31, 23, 0);
        // Already February in Berlin, though still January in UTC.
        QTest::newRow("local month ahead of UTC")
            << utc(2026, 1, 31, 23, 30) << utc(2026, 2, 28, 23, 0);
        // 1 April 00:00 is in summer time, UTC+2, and so falls on 31 March 22:00 UTC. The offset
        // has to be that of the reset day; the one in force on 10 March, UTC+1, would put the
        // reset an hour late.
        QTest::newRow("into summer time") << utc(2026, 3, 10, 0, 0) << utc(2026, 3, 31, 22, 0);
    }
    void extraUsageResetsAtTheNextLocalMonth() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, expected);
        const auto bar = makeExtraUsageBar(object(R"({"monthly_limit":100,"used_credits":1})"),
                                           std::nullopt, now, kUs, kBerlin);
        QVERIFY(bar);
        QCOMPARE(bar->resetsAt, expected);
    }

    void writesMoneyInTheUsersLocale() {
        const QLocale german(QLocale::German, QLocale::Germany);
        const QLocale british(QLocale::English, QLocale::UnitedKingdom);
        const QJsonObject euros{{"currency", "eur"}};
        const QJsonObject dollars{{"currency", "usd"}};
        // 123456 hundredths are 1234.56. The locale sets the separators, the side on which the
        // sign stands and the no-break space before it.
        QCOMPARE(formatCurrencyAmount(euros, 123456, german), QStringLiteral("1.234,56\u00a0€"));
        QCOMPARE(formatCurrencyAmount(dollars, 123456, british), QStringLiteral("US$1,234.56"));
        // Yen has no smaller unit in use, yet the amount is still divided by 100: 123400 becomes
        // 1,234, written without decimals.
        QCOMPARE(formatCurrencyAmount({{"currency", "JPY"}}, 123400, kUs),
                 QStringLiteral("¥1,234"));
        QCOMPARE(formatCurrencyAmount({}, 5, kUs), QStringLiteral("$0.05"));
        // Not an ISO code: still shown beside the number.
        QVERIFY(formatCurrencyAmount({{"currency", "credits"}}, 500, kUs).contains("CREDITS"));
    }

    void readsThePrepaidBalance_data() {
        QTest::addColumn<QByteArray>("prepaid");
        QTest::addColumn<QString>("expected");  // empty: none
        QTest::newRow("trimmed, upper-cased")
            << QByteArray(R"({"amount":1234,"currency":" usd "})") << "$12.34";
        // Zero is a real balance and is shown; a negative amount or one that is not a number gives
        // none.
        QTest::newRow("zero") << QByteArray(R"({"amount":0,"currency":"EUR"})") << "€0.00";
        // Unlike extra usage, a balance without a currency is not taken as US dollars.
        QTest::newRow("no currency") << QByteArray(R"({"amount":1234})") << "";
        QTest::newRow("blank currency") << QByteArray(R"({"amount":1234,"currency":"  "})") << "";
        QTest::newRow("negative") << QByteArray(R"({"amount":-1,"currency":"USD"})") << "";
        QTest::newRow("amount as text") << QByteArray(R"({"amount":"5","currency":"USD"})") << "";
        QTest::newRow("amount boolean") << QByteArray(R"({"amount":true,"currency":"USD"})") << "";
    }
    void readsThePrepaidBalance() {
        QFETCH(QByteArray, prepaid);
        QFETCH(QString, expected);
        QCOMPARE(parsePrepaidBalance(object(prepaid), kUs).value_or(QString()), expected);
    }

    // Only a stored boolean false hides the credits. With nothing stored they are shown, and the
    // text "false", stored under the same key in place of the boolean, counts as shown too because
    // it is not a boolean.
    void readsTheCreditsSetting() {
        Defaults defaults;
        QVERIFY(shouldShowClaudeCredits(defaults));
        defaults.setBoolean("showClaudeCredits", false);
        QVERIFY(!shouldShowClaudeCredits(defaults));
        defaults.setString("showClaudeCredits", "false");
        QVERIFY(shouldShowClaudeCredits(defaults));
        defaults.setBoolean("showClaudeCredits", true);
        QVERIFY(shouldShowClaudeCredits(defaults));
    }
};

// The class is declared in a .cpp file, so the output of moc has to be included after it. The
// guiless main starts a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestClaudeUsage)
#include "tst_claudeusage.moc"
