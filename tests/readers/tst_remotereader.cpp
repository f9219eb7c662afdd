/*
 * Checks how a reader described by JSON turns a service's answer into limit bars and a plan name.
 * The tests go from the bottom up: following a dot path into the answer, reading a number or date
 * there, applying whole bars and readers, decoding and encoding the description, and looking
 * readers up in a table. Decoding is strict and refuses a whole description for one wrong field,
 * while applying is lenient and drops only the bars it cannot read. Times are measured against a
 * fixed present, so results do not depend on the clock.
 */
#include "readers/DownloadedReaders.h"
#include "readers/RemoteReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Text that is not valid JSON, or whose root is neither list nor object, comes back as an empty
// object instead of failing.
QJsonValue parse(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// A JSON value as text, or "nothing".
QString describe(const std::optional<QJsonValue>& value) {
    // QJsonDocument holds only a list or an object at its root, so the value is wrapped in a list
    // first: 42 becomes "[42]". The expected texts in the path table carry these brackets for that
    // reason.
    if (!value) {
        return QStringLiteral("nothing");
    }
    return QString::fromUtf8(QJsonDocument(QJsonArray{*value}).toJson(QJsonDocument::Compact));
}

// Passed to apply() as the present, from which relative reset times are counted.
const QDateTime kNow(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
const QDateTime kNewYear(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);

// Fields not set here keep their defaults, so a test that needs a plan path sets it afterwards.
RemoteReader readerWith(QList<RemoteReader::Bar> bars) {
    RemoteReader reader;
    reader.enabled = true;
    reader.bars = std::move(bars);
    return reader;
}

}  // namespace

class TestRemoteReader : public QObject {
    Q_OBJECT

private slots:
    void followsDotPaths_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        const QByteArray codex = R"({"rate_limit":{"primary_window":{"used_percent":42}}})";
        const QByteArray items = R"({"items":[{"value":1},{"value":2},{"value":3}]})";
        QTest::newRow("nested objects") << codex << "rate_limit.primary_window.used_percent"
                                        << "[42]";
        // List indexes start at zero, so items.1 is the second element, whose value is 2. The plus
        // sign in the next row changes nothing.
        QTest::newRow("list index") << items << "items.1.value"
                                    << "[2]";
        QTest::newRow("signed index") << items << "items.+1.value"
                                      << "[2]";
        QTest::newRow("index past the end") << items << "items.3.value"
                                            << "nothing";
        // A negative index does not count back from the end.
        QTest::newRow("negative index") << items << "items.-1"
                                        << "nothing";
        // The number exceeds the largest signed 64-bit value, about 9.2e18, and must give nothing
        // instead of wrapping to a valid index.
        QTest::newRow("index beyond 64 bits") << items << "items.99999999999999999999"
                                              << "nothing";
        // The container decides what a piece means: digits are an index in a list but an ordinary
        // key in an object.
        QTest::newRow("number as object key")
            << QByteArray(R"({"limits":{"0":{"v":5}}})") << "limits.0"
            << R"([{"v":5}])";
        QTest::newRow("empty pieces dropped")
            << codex << ".rate_limit..primary_window.used_percent."
            << "[42]";
        QTest::newRow("empty path is the root") << QByteArray(R"({"a":1})") << ""
                                                << R"([{"a":1}])";
        QTest::newRow("only dots is the root") << QByteArray(R"({"a":1})") << ".."
                                               << R"([{"a":1}])";
        QTest::newRow("crossing null") << QByteArray(R"({"a":null})") << "a.b"
                                       << "nothing";
        // A null at the end of a path counts as absent, just like a missing key.
        QTest::newRow("ending on null") << QByteArray(R"({"a":{"b":null}})") << "a.b"
                                        << "nothing";
        QTest::newRow("missing key") << QByteArray(R"({"a":{}})") << "a.b"
                                     << "nothing";
        QTest::newRow("keys are case-sensitive") << QByteArray(R"({"a":1})") << "A"
                                                 << "nothing";
        QTest::newRow("into a number") << QByteArray(R"({"a":1})") << "a.b"
                                       << "nothing";
        QTest::newRow("key on a list") << items << "items.value"
                                       << "nothing";
        QTest::newRow("root list") << QByteArray(R"([10,20])") << "1"
                                   << "[20]";
    }
    void followsDotPaths() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(describe(jsonValue(parse(answer), path)), expected);
    }

    void readsNumbersAndDates() {
        QCOMPARE(remoteNumber(QJsonValue(42.5)), 42.5);
        QVERIFY(!remoteNumber(QJsonValue(true)));
        // Numeric text is refused at this level, although apply() accepts it for a bar's
        // percentage, as the bar table shows.
        QVERIFY(!remoteNumber(QJsonValue(QStringLiteral("42"))));
        QVERIFY(!remoteNumber(QJsonValue(QJsonValue::Null)));
        QVERIFY(!remoteNumber(QJsonValue(QJsonArray{1})));
        QVERIFY(!remoteNumber(std::nullopt));

        // This is 1767225600, below the limit of 1e10 that separates seconds from milliseconds; a
        // thousand times that lies above it.
        const double seconds = static_cast<double>(kNewYear.toSecsSinceEpoch());
        QCOMPARE(remoteDate(QJsonValue(seconds)), kNewYear);
        QCOMPARE(remoteDate(QJsonValue(seconds * 1000)), kNewYear);
        // Exactly 1e10 still counts as seconds and lands in 2286. One more is taken as
        // milliseconds, about 116 days after the epoch, hence 1970.
        QCOMPARE(remoteDate(QJsonValue(1e10))->date().year(), 2286);
        QCOMPARE(remoteDate(QJsonValue(1e10 + 1))->date().year(), 1970);
        QCOMPARE(remoteDate(QJsonValue(seconds + 0.25)), kNewYear.addMSecs(250));
        QCOMPARE(remoteDate(QJsonValue(QStringLiteral("2026-01-01T00:00:00Z"))), kNewYear);
        QCOMPARE(remoteDate(QJsonValue(QStringLiteral("2026-01-01T00:00:00.250Z"))),
                 kNewYear.addMSecs(250));
        QCOMPARE(remoteDate(QJsonValue(QStringLiteral("2026-01-01T01:00:00+01:00"))), kNewYear);
        // Text must be a full date-time with a zone. Digits in quotes are not read as an epoch
        // time.
        QVERIFY(!remoteDate(QJsonValue(QStringLiteral("1767225600"))));
        QVERIFY(!remoteDate(QJsonValue(QStringLiteral("2026-01-01"))));
        QVERIFY(!remoteDate(QJsonValue(QStringLiteral("2026-01-01T00:00:00"))));
        QVERIFY(!remoteDate(QJsonValue(false)));
        // Far beyond any calendar we can hold: no date rather than a wrapped one.
        QVERIFY(!remoteDate(QJsonValue(1e300)));
    }

    void appliesBarValues_data() {
        QTest::addColumn<QByteArray>("value");  // the JSON at the path "v"
        QTest::addColumn<QJsonValue>("scale");  // null when absent
        QTest::addColumn<bool>("left");
        QTest::addColumn<double>("expected");  // -1: the bar is skipped

        const QJsonValue none(QJsonValue::Null);
        QTest::newRow("number") << QByteArray("42") << none << false << 42.0;
        // Text is converted before scaling: "42.5" times 2 gives 85.
        QTest::newRow("numeric text, scaled")
            << QByteArray(R"("42.5")") << QJsonValue(2) << false << 85.0;
        QTest::newRow("text with exponent") << QByteArray(R"("4.25e1")") << none << false << 42.5;
        QTest::newRow("text with a leading space")
            << QByteArray(R"(" 42")") << none << false << -1.0;
        QTest::newRow("text with a trailing space")
            << QByteArray(R"("42 ")") << none << false << -1.0;
        // Text that would give an infinite or undefined number skips the bar; the cap at 100 does
        // not rescue 1e999.
        QTest::newRow("text too large") << QByteArray(R"("1e999")") << none << false << -1.0;
        QTest::newRow("text nan") << QByteArray(R"("nan")") << none << false << -1.0;
        QTest::newRow("hexadecimal text") << QByteArray(R"("0x10")") << none << false << -1.0;
        // With left set, the value is what remains, so the used share is 100 - 30 = 70. For 130
        // the result would be -30, and the bar is skipped, not set to zero.
        QTest::newRow("share left") << QByteArray("30") << none << true << 70.0;
        QTest::newRow("share left above 100") << QByteArray("130") << none << true << -1.0;
        QTest::newRow("fraction scaled") << QByteArray("0.75") << QJsonValue(100) << false << 75.0;
        // The two ends differ: values above 100 are capped, while negative results drop the bar.
        // Zero is a valid value and stays.
        QTest::newRow("capped at 100") << QByteArray("250") << none << false << 100.0;
        QTest::newRow("negative") << QByteArray("-1") << none << false << -1.0;
        QTest::newRow("negative scale") << QByteArray("5") << QJsonValue(-1) << false << -1.0;
        QTest::newRow("zero") << QByteArray("0") << none << false << 0.0;
        QTest::newRow("boolean") << QByteArray("true") << none << false << -1.0;
        QTest::newRow("object") << QByteArray(R"({"a":1})") << none << false << -1.0;
        QTest::newRow("null") << QByteArray("null") << none << false << -1.0;
    }
    void appliesBarValues() {
        QFETCH(QByteArray, value);
        QFETCH(QJsonValue, scale);
        QFETCH(bool, left);
        QFETCH(double, expected);
        // The fields are id, label, percentage path, scale, left, reset path and resetIn path. The
        // last two stay empty here, so the resulting bar has no reset time.
        RemoteReader::Bar bar{"primary", "Session", "v", {}, left, {}, {}};
        if (scale.isDouble()) {
            bar.scale = scale.toDouble();
        }
        const auto output = readerWith({bar}).apply(parse(R"({"v":)" + value + "}"), kNow);
        // This reader has a single bar, so skipping it leaves nothing to show and apply() returns
        // no output at all.
        if (expected < 0) {
            QVERIFY(!output);
            return;
        }
        QVERIFY(output);
        QCOMPARE(output->bars.size(), 1);
        QCOMPARE(output->bars[0],
                 (LimitBar{"primary", "Session", expected, std::nullopt, std::nullopt}));
    }

    void appliesResetTimes_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QDateTime>("expected");  // invalid: no reset time

        const QString seconds = QString::number(kNewYear.toSecsSinceEpoch());
        QTest::newRow("seconds") << QByteArray(R"({"r":)" + seconds.toLatin1() + "}") << kNewYear;
        // Appending three zeros to the digits turns the same instant into milliseconds.
        QTest::newRow("milliseconds")
            << QByteArray(R"({"r":)" + seconds.toLatin1() + "000}") << kNewYear;
        QTest::newRow("text") << QByteArray(R"({"r":"2026-01-01T00:00:00Z"})") << kNewYear;
        // An unusable value at the reset path does not end the search: resetIn is tried next,
        // giving kNow plus 3600 seconds, 13:00.
        QTest::newRow("digits as text fall back to resetIn")
            << QByteArray(R"({"r":"1767225600","in":3600})") << kNow.addSecs(3600);
        QTest::newRow("resetIn") << QByteArray(R"({"in":3600})") << kNow.addSecs(3600);
        // A negative resetIn is kept, with its fraction: -1.5 puts the reset 1500 ms before kNow.
        QTest::newRow("resetIn negative and fractional")
            << QByteArray(R"({"in":-1.5})") << kNow.addMSecs(-1500);
        // Unlike a percentage, resetIn must be a real JSON number.
        QTest::newRow("resetIn as text") << QByteArray(R"({"in":"3600"})") << QDateTime();
        QTest::newRow("nothing usable") << QByteArray(R"({"r":true})") << QDateTime();
    }
    void appliesResetTimes() {
        QFETCH(QByteArray, answer);
        QFETCH(QDateTime, expected);
        QJsonObject object = parse(answer).toObject();
        // Gives each answer a readable percentage. Without it the bar would be skipped and the
        // reset time never seen, including in the rows that expect a bar without one.
        object.insert("p", 10);
        const RemoteReader::Bar bar{
            "b", "B", "p", {}, {}, QStringLiteral("r"), QStringLiteral("in")};
        const auto output = readerWith({bar}).apply(object, kNow);
        QVERIFY(output);
        QCOMPARE(output->bars[0].resetsAt.value_or(QDateTime()), expected);
    }

    void appliesWholeReaders() {
        const QJsonValue answer =
            parse(R"({"a":{"p":20},"b":{"p":"x"},"c":{"p":30},"tier":"chatgpt_pro","n":5})");
        // The middle bar points at the text "x" and is dropped without affecting its neighbours.
        // The third repeats the id of the first and is still kept, so ids need not be unique, and
        // the order of the bars is preserved.
        RemoteReader reader = readerWith({
            {"first", "First", "a.p", {}, {}, {}, {}},
            {"skipped", "Skipped", "b.p", {}, {}, {}, {}},
            {"first", "Again", "c.p", {}, {}, {}, {}},
        });
        reader.plan = QStringLiteral("tier");
        auto output = reader.apply(answer, kNow);
        QVERIFY(output);
        QCOMPARE(output->bars.size(), 2);
        QCOMPARE(output->bars[0].label, QStringLiteral("First"));
        QCOMPARE(output->bars[1].label, QStringLiteral("Again"));
        QCOMPARE(output->plan, QStringLiteral("chatgpt_pro"));

        // The plan must be text. A number or a missing path leaves it empty, but the bars are
        // still delivered.
        reader.plan = QStringLiteral("n");
        QCOMPARE(reader.apply(answer, kNow)->plan, std::nullopt);
        reader.plan = QStringLiteral("missing");
        QCOMPARE(reader.apply(answer, kNow)->plan, std::nullopt);

        // Being disabled wins even though this reader's bars can be read. The next two checks
        // reach the same empty result with no bars and with none that can be read.
        reader.enabled = false;
        QVERIFY(!reader.apply(answer, kNow));
        QVERIFY(!readerWith({}).apply(answer, kNow));
        QVERIFY(!readerWith({{"b", "B", "b.p", {}, {}, {}, {}}}).apply(answer, kNow));
    }

    void decodesDeliveredReaders_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");

        // Only enabled and bars are required, and an empty list decodes, even though applying such
        // a reader gives nothing.
        QTest::newRow("smallest") << QByteArray(R"({"enabled":true,"bars":[]})") << true;
        // Null stands for absent in optional fields, whereas a null for the required enabled is
        // refused further down.
        QTest::newRow("nulls for optionals")
            << QByteArray(R"({"enabled":false,"bars":[{"id":"a","label":"A","percent":"p",)"
                          R"("scale":null,"left":null,"reset":null,"resetIn":null}],)"
                          R"("url":null,"method":null,"body":null,"plan":null})")
            << true;
        // Keys are case-sensitive, so "Enabled" is just another unknown key and its wrong type
        // does no harm.
        QTest::newRow("unknown keys ignored")
            << QByteArray(R"({"enabled":true,"bars":[],"extra":1,"Enabled":"x"})") << true;
        QTest::newRow("no enabled") << QByteArray(R"({"bars":[]})") << false;
        QTest::newRow("enabled as text") << QByteArray(R"({"enabled":"true","bars":[]})") << false;
        QTest::newRow("enabled null") << QByteArray(R"({"enabled":null,"bars":[]})") << false;
        QTest::newRow("no bars") << QByteArray(R"({"enabled":true})") << false;
        QTest::newRow("bars not a list") << QByteArray(R"({"enabled":true,"bars":{}})") << false;
        // One bad bar refuses the whole reader; it is not left out as in apply().
        QTest::newRow("bar not an object") << QByteArray(R"({"enabled":true,"bars":[1]})") << false;
        QTest::newRow("bar without label")
            << QByteArray(R"({"enabled":true,"bars":[{"id":"a","percent":"p"}]})") << false;
        QTest::newRow("bar percent a number")
            << QByteArray(R"({"enabled":true,"bars":[{"id":"a","label":"A","percent":1}]})")
            << false;
        // An optional field may be absent or null, but a value of the wrong type is an error. Text
        // is not converted, even when it holds a number.
        QTest::newRow("scale as text")
            << QByteArray(R"({"enabled":true,"bars":[{"id":"a","label":"A","percent":"p",)"
                          R"("scale":"2"}]})")
            << false;
        QTest::newRow("left as number")
            << QByteArray(R"({"enabled":true,"bars":[{"id":"a","label":"A","percent":"p",)"
                          R"("left":1}]})")
            << false;
        QTest::newRow("url as number")
            << QByteArray(R"({"enabled":true,"bars":[],"url":1})") << false;
        QTest::newRow("plan as list")
            << QByteArray(R"({"enabled":true,"bars":[],"plan":[]})") << false;
        QTest::newRow("a list") << QByteArray(R"([{"enabled":true,"bars":[]}])") << false;
    }
    void decodesDeliveredReaders() {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QCOMPARE(RemoteReader::decode(parse(json)).has_value(), decodes);
    }

    void encodesWhatItDecodes() {
        // One bar sets each optional field and the other sets none, so both forms go through
        // decoding and encoding.
        const QByteArray json =
            R"({"enabled":true,"url":"https://x/u","method":"GET","body":"{}","plan":"p.q",)"
            R"("bars":[{"id":"a","label":"A","percent":"x.y","scale":100,"left":true,)"
            R"("reset":"r","resetIn":"i"},{"id":"b","label":"B","percent":"z"}]})";
        const auto reader = RemoteReader::decode(parse(json));
        QVERIFY(reader);
        QCOMPARE(reader->url, QStringLiteral("https://x/u"));
        QCOMPARE(reader->bars.size(), 2);
        QCOMPARE(reader->bars[0], (RemoteReader::Bar{"a", "A", "x.y", 100.0, true,
                                                     QStringLiteral("r"), QStringLiteral("i")}));
        QCOMPARE(reader->bars[1], (RemoteReader::Bar{"b", "B", "z", {}, {}, {}, {}}));
        // Since the second bar has no optional keys in the source, toJson() must leave absent
        // fields out; writing them as null would break this equality. Key order does not matter
        // when QJsonObject values are compared.
        QCOMPARE(reader->toJson(), parse(json).toObject());
        QCOMPARE(RemoteReader::decode(reader->toJson()), reader);
    }

    void tableGivesEnabledReadersOnly() {
        RemoteReader off = readerWith({{"a", "A", "p", {}, {}, {}, {}}});
        off.enabled = false;
        const RemoteReader on = readerWith({{"b", "B", "p", {}, {}, {}, {}}});
        DownloadedReaders table;
        table.replace({{"claude", on}, {"codex", off}});
        QCOMPARE(table.enabled("claude"), on);
        // A disabled reader and an unknown name give the same answer, so a caller cannot tell them
        // apart.
        QVERIFY(!table.enabled("codex"));
        QVERIFY(!table.enabled("grok"));
        // The new table takes the place of the old one and is not merged into it, so claude is
        // gone afterwards.
        table.replace({{"grok", on}});
        QVERIFY(!table.enabled("claude"));
        QCOMPARE(table.enabled("grok"), on);
        // Each table is its own: another one made beside it starts empty.
        QVERIFY(!DownloadedReaders().enabled("grok"));
    }
};

QTEST_GUILESS_MAIN(TestRemoteReader)
#include "tst_remotereader.moc"
