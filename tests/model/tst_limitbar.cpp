/*
 * Checks a value type for one usage limit: the window derived from its id and label, the rounding
 * of its percentage for display, its trip through JSON, and its equality and hash. Where a method
 * has a partner ending in _data, Qt Test calls the partner first to fill a table, then runs the
 * method once per row, and QFETCH reads the columns by name. The methods share no state, so they
 * can run alone or in another order.
 */
#include "model/LimitBar.h"
#include "platform/DateCoding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

class TestLimitBar : public QObject {
    Q_OBJECT

private slots:
    void windowKind_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("window");
        QTest::newRow("five hour session") << "five_hour"
                                           << "Current session"
                                           << "session";
        QTest::newRow("opus week") << "seven_day_opus"
                                   << "This week (Opus)"
                                   << "week";
        QTest::newRow("month label wins") << "primary"
                                          << "This month"
                                          << "month";
        // The id is the same as in the row before, so the label alone moves the result from month
        // to session.
        QTest::newRow("plain limit") << "primary"
                                     << "Current limit"
                                     << "session";
        QTest::newRow("seven_day id, empty label") << "seven_day"
                                                   << ""
                                                   << "week";
        QTest::newRow("weekly in label") << "x"
                                         << "Claude & GPT weekly"
                                         << "week";
    }
    void windowKind() {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QString, window);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((LimitBar{id, label, 1, {}, {}}.window()), window);
    }

    void percentText_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("text");
        QTest::newRow("half rounds up") << 42.5 << false << "43%";
        // The subtraction comes before the rounding: 100 - 42.5 = 57.5 gives 58, while rounding
        // first would give 100 - 43 = 57. The used and left texts of one bar can therefore add up
        // to 101.
        QTest::newRow("left of 42.5 is 57.5 -> 58") << 42.5 << true << "58%";
        // 100 - 104 = -4 is raised to 0; the used side has no such limit, as the 110 row shows.
        QTest::newRow("over 100 used shows 0 left") << 104.0 << true << "0%";
        QTest::newRow("small rounds down") << 0.4 << false << "0%";
        QTest::newRow("unclamped used") << 110.0 << false << "110%";
        // Adding a half and taking the floor would give -2 here, so that shortcut does not fit.
        QTest::newRow("negative half away from zero") << -2.5 << false << "-3%";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << "–%";
        QTest::newRow("NaN left") << std::numeric_limits<double>::quiet_NaN() << true << "–%";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << "–%";
        // 100 minus minus infinity is plus infinity, so the result still has no number to show.
        QTest::newRow("minus infinity left shows 100+inf")
            << -std::numeric_limits<double>::infinity() << true << "–%";
        // This value is finite, so a check for NaN and infinity alone lets it through to an
        // integer conversion that cannot hold it.
        QTest::newRow("beyond 64 bits") << 1e300 << false << "–%";
    }
    void percentText() {
        QFETCH(double, percent);
        QFETCH(bool, left);
        QFETCH(QString, text);
        QCOMPARE(LimitBar::percentText(percent, left), text);
    }

    void jsonRoundTripWithoutOptionals() {
        const LimitBar bar{"five_hour", "Current session", 12.5, {}, {}};
        const QJsonObject json = bar.toJson();
        // Unset optionals leave no key behind, not even a null. QJsonObject returns its keys
        // sorted, so the expected list is alphabetical.
        QCOMPARE(json.keys(), (QStringList{"id", "label", "percent"}));
        const auto back = LimitBar::fromJson(json);
        QVERIFY(back);
        QCOMPARE(*back, bar);
    }

    void jsonDatesCountFrom2001() {
        // One minute past midnight gives 60 seconds from the start of 2001. UTC is named so that
        // the machine's time zone cannot shift the number.
        const QDateTime reset(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC);
        const LimitBar bar{"a", "b", 1, reset, true};
        const QJsonObject json = bar.toJson();
        QCOMPARE(json.value("resetsAt").toDouble(), 60.0);
        QCOMPARE(json.value("wasReset").toBool(), true);
        QCOMPARE(*LimitBar::fromJson(json), bar);
    }

    void jsonDecodeFailures_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("complete") << QByteArray(R"({"id":"a","label":"b","percent":3})") << true;
        // An explicit null counts as an absent optional, not as a wrong type.
        QTest::newRow("null optionals")
            << QByteArray(R"({"id":"a","label":"b","percent":3,"resetsAt":null,"wasReset":null})")
            << true;
        QTest::newRow("missing percent") << QByteArray(R"({"id":"a","label":"b"})") << false;
        QTest::newRow("text percent")
            << QByteArray(R"({"id":"a","label":"b","percent":"3"})") << false;
        QTest::newRow("numeric id") << QByteArray(R"({"id":1,"label":"b","percent":3})") << false;
        // An optional that is present with the wrong type fails the whole decode; it is not
        // dropped as if it were absent.
        QTest::newRow("text reset")
            << QByteArray(R"({"id":"a","label":"b","percent":3,"resetsAt":"soon"})") << false;
    }
    void jsonDecodeFailures() {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        // Text that does not parse yields an empty object, which lacks the required keys, so a
        // typo in a row's JSON also reads as a failed decode.
        QCOMPARE(LimitBar::fromJson(QJsonDocument::fromJson(json).object()).has_value(), decodes);
    }

    // The second entry lacks its percent, and that loses the good first entry too: the result is
    // no list, not a shorter one.
    void listDecodingFailsAsAWhole() {
        const auto doc = QJsonDocument::fromJson(
            R"([{"id":"a","label":"b","percent":3},{"id":"c","label":"d"}])");
        QVERIFY(!limitBarsFromJson(doc.array()).has_value());
    }

    void equality() {
        const LimitBar a{"a", "b", 1, {}, {}};
        LimitBar b = a;
        b.wasReset = false;
        QVERIFY(a != b);  // absent differs from false
        QVERIFY((QList<LimitBar>{a}) != (QList<LimitBar>{b}));
        const LimitBar nan{"a", "b", std::numeric_limits<double>::quiet_NaN(), {}, {}};
        // NaN is unequal to itself, so a bar holding it never equals even its own copy.
        QVERIFY(!(nan == nan));
        // Hashing a copy shows that the hash follows the values, as equal keys in a hash container
        // require.
        QCOMPARE(qHash(a), qHash(LimitBar(a)));
    }
};

QTEST_GUILESS_MAIN(TestLimitBar)
#include "tst_limitbar.moc"
