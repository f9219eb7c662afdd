#include "TestEnvironment.h"
#include "readers/ByteScan.h"
#include "readers/InternetDate.h"
#include "readers/LogFiles.h"
#include "readers/ReadStop.h"
#include "readers/claude/ClaudeProvider.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Files get the real time as their modification date, so the counts are asked relative to it.
const QDateTime kNow = QDateTime::currentDateTimeUtc();

QByteArray stamp(const QDateTime& date) {
    return date.toUTC().toString(Qt::ISODateWithMs).toLatin1();
}

QByteArray usageLine(const QByteArray& id, const QByteArray& request, const QByteArray& time,
                     const QByteArray& usage =
                         "{\"input_tokens\":100,\"output_tokens\":20,"
                         "\"cache_creation_input_tokens\":5,"
                         "\"cache_read_input_tokens\":7}",
                     const QByteArray& model = "\"claude-x\"") {
    QByteArray message = "{";
    if (!id.isNull()) {
        message += "\"id\":\"" + id + "\",";
    }
    if (!model.isNull()) {
        message += "\"model\":" + model + ",";
    }
    message +=
        "\"content\":[{\"type\":\"text\",\"text\":\"hi \\\"there\\\"\\n\"}],\"usage\":" + usage +
        "}";
    QByteArray line = "{\"type\":\"assistant\",\"message\":" + message;
    if (!request.isNull()) {
        line += ",\"requestId\":\"" + request + "\"";
    }
    return line + ",\"timestamp\":\"" + time + "\"}";
}

QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toUTC();
}

void write(const QString& path, const QByteArray& data, bool append = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(append ? QIODevice::Append : QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

void setModified(const QString& path, const QDateTime& when) {
    const struct timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

// The same rules written plainly, with Qt's JSON reader, reading every file in full.
std::optional<UsageEntry> referenceParse(const QByteArray& line) {
    if (!line.contains("\"usage\"")) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = doc.object();
    if (!object.value(QLatin1String("timestamp")).isString() ||
        !object.value(QLatin1String("message")).isObject()) {
        return std::nullopt;
    }
    const auto date = InternetDate::parse(object.value(QLatin1String("timestamp")).toString(),
                                          InternetDate::Fraction::required);
    const QJsonObject message = object.value(QLatin1String("message")).toObject();
    if (!date || !message.value(QLatin1String("usage")).isObject()) {
        return std::nullopt;
    }
    const QJsonObject usage = message.value(QLatin1String("usage")).toObject();
    auto count = [&](const char* name) -> qint64 {
        const QJsonValue value = usage.value(QLatin1String(name));
        const double number = value.toDouble();
        return value.isDouble() && number == std::trunc(number) && std::abs(number) < 9e18
                   ? qint64(number)
                   : 0;
    };
    auto text = [](const QJsonValue& value) {
        return value.isString() ? value.toString() : QString();
    };
    QString key = text(message.value(QLatin1String("id"))) + QLatin1Char('|') +
                  text(object.value(QLatin1String("requestId")));
    if (key == QLatin1String("|")) {
        key.clear();
    }
    const QJsonValue model = message.value(QLatin1String("model"));
    return UsageEntry{UsageKey::of(key),
                      *date,
                      model.isString() ? model.toString() : QStringLiteral("unknown"),
                      count("input_tokens"),
                      count("output_tokens"),
                      count("cache_creation_input_tokens"),
                      count("cache_read_input_tokens")};
}

std::optional<QList<UsageEntry>> referenceEntries(const QString& home, const QDateTime& cutoff) {
    QStringList roots = claudeProjectRoots(home);
    roots.removeIf([](const QString& root) { return !QFileInfo::exists(root); });
    if (roots.isEmpty()) {
        return std::nullopt;
    }
    QList<UsageEntry> result;
    QSet<UsageKey> seen;
    for (const QString& root : roots) {
        for (const FileCache::File& file : LogFiles::find(root, "jsonl")) {
            if (*file.state.modifiedMs < cutoff.toMSecsSinceEpoch()) {
                continue;
            }
            QFile in(file.path);
            if (!in.open(QIODevice::ReadOnly)) {
                continue;
            }
            QByteArray data = in.readAll();
            data.truncate(data.lastIndexOf('\n') + 1);
            for (const QByteArray& line : data.split('\n')) {
                if (!ByteScan::isValidUtf8(line.constData(), line.size())) {
                    continue;
                }
                const auto entry = referenceParse(line);
                if (!entry || entry->date < cutoff) {
                    continue;
                }
                if (!entry->key.isEmpty()) {
                    if (seen.contains(entry->key)) {
                        continue;
                    }
                    seen.insert(entry->key);
                }
                result.append(*entry);
            }
        }
    }
    return result;
}

}  // namespace

class TestClaudeProvider : public QObject {
    Q_OBJECT

private slots:
    void parsesAUsageLine() {
        const auto entry =
            parseClaudeLogLine(usageLine("msg_1", "req_1", "2026-12-16T10:20:30.456Z"));
        QVERIFY(entry);
        QCOMPARE(entry->key, UsageKey::of("msg_1|req_1"));
        QCOMPARE(entry->date, utc("2026-12-16T10:20:30.456Z"));
        QCOMPARE(entry->model, QStringLiteral("claude-x"));
        QCOMPARE(entry->input, 100);
        QCOMPARE(entry->output, 20);
        QCOMPARE(entry->cacheWrite, 5);
        QCOMPARE(entry->cacheRead, 7);
    }

    void parseTable_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("model");
        QTest::addColumn<qint64>("input");
        const QByteArray t = "2026-12-16T10:20:30.5Z";
        const QByteArray plainUsage = "{\"input_tokens\":100}";
        QTest::newRow("whole seconds") << usageLine("m", "r", "2026-12-16T10:20:30Z") << false << ""
                                       << "" << qint64(0);
        QTest::newRow("missing model")
            << usageLine("m", "r", t, plainUsage, QByteArray()) << true << "m|r"
            << "unknown" << qint64(100);
        QTest::newRow("model not text") << usageLine("m", "r", t, plainUsage, "7") << true << "m|r"
                                        << "unknown" << qint64(100);
        QTest::newRow("count as text")
            << usageLine("m", "r", t, "{\"input_tokens\":\"100\"}") << true << "m|r"
            << "claude-x" << qint64(0);
        QTest::newRow("fractional count")
            << usageLine("m", "r", t, "{\"input_tokens\":1.5}") << true << "m|r"
            << "claude-x" << qint64(0);
        QTest::newRow("count 1e2")
            << usageLine("m", "r", t, "{\"input_tokens\":1e2}") << true << "m|r"
            << "claude-x" << qint64(100);
        QTest::newRow("count too big")
            << usageLine("m", "r", t, "{\"input_tokens\":99999999999999999999}") << true << "m|r"
            << "claude-x" << qint64(0);
        QTest::newRow("count true")
            << usageLine("m", "r", t, "{\"input_tokens\":true}") << true << "m|r"
            << "claude-x" << qint64(0);
        QTest::newRow("negative count")
            << usageLine("m", "r", t, "{\"input_tokens\":-3}") << true << "m|r"
            << "claude-x" << qint64(-3);
        QTest::newRow("no ids") << usageLine(QByteArray(), QByteArray(), t, plainUsage) << true
                                << ""
                                << "claude-x" << qint64(100);
        QTest::newRow("empty ids") << usageLine("", "", t, plainUsage) << true << ""
                                   << "claude-x" << qint64(100);
        QTest::newRow("request only") << usageLine(QByteArray(), "r", t, plainUsage) << true << "|r"
                                      << "claude-x" << qint64(100);
        QTest::newRow("escaped id")
            << usageLine("m\\u00e9\\/", "r", t, plainUsage) << true
            << QString::fromUtf8("m\xc3\xa9/|r") << "claude-x" << qint64(100);
        QTest::newRow("usage not an object") << usageLine("m", "r", t, "[1]") << false << ""
                                             << "" << qint64(0);
        QTest::newRow("no message")
            << QByteArray("{\"usage\":{},\"timestamp\":\"" + t + "\"}") << false << ""
            << "" << qint64(0);
        QTest::newRow("escaped member name")
            << QByteArray(
                   "{\"message\":{\"\\u0075sage\":{\"input_tokens\":4}},\"time\\u0073tamp\":\"" +
                   t + "\",\"usage\":0}")
            << true << ""
            << "unknown" << qint64(4);
        QTest::newRow("later duplicate wins")
            << QByteArray(
                   "{\"message\":{\"usage\":{\"input_tokens\":4,\"input_tokens\":9}},"
                   "\"timestamp\":\"" +
                   t + "\"}")
            << true << ""
            << "unknown" << qint64(9);
        QTest::newRow("later non-object message wins")
            << QByteArray("{\"message\":{\"usage\":{}},\"message\":1,\"timestamp\":\"" + t + "\"}")
            << false << ""
            << "" << qint64(0);
        QTest::newRow("zone offset")
            << usageLine("m", "r", "2026-12-16T12:20:30.5+02:00", plainUsage) << true << "m|r"
            << "claude-x" << qint64(100);
        QTest::newRow("cut short") << usageLine("m", "r", t).chopped(2) << false << ""
                                   << "" << qint64(0);
        QTest::newRow("trailing junk") << usageLine("m", "r", t) + " x" << false << ""
                                       << "" << qint64(0);
        QTest::newRow("raw tab in text") << usageLine("m\tq", "r", t) << false << ""
                                         << "" << qint64(0);
        QTest::newRow("bad escape") << usageLine("m\\q", "r", t) << false << ""
                                    << "" << qint64(0);
        QTest::newRow("deep nesting elsewhere")
            << QByteArray("{\"x\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "," +
                          usageLine("m", "r", t).mid(1))
            << true << "m|r"
            << "claude-x" << qint64(100);
        QTest::newRow("unclosed nesting")
            << QByteArray("{\"x\":" + QByteArray(5000, '[') + "," + usageLine("m", "r", t).mid(1))
            << false << ""
            << "" << qint64(0);
        QTest::newRow("accented id")
            << usageLine("m\xc3\xa9", "r", t, plainUsage) << true
            << QString::fromUtf8("m\xc3\xa9|r") << "claude-x" << qint64(100);
        QTest::newRow("invalid UTF-8 in a string") << usageLine("m\xc3\x28", "r", t) << false << ""
                                                   << "" << qint64(0);
        QTest::newRow("invalid UTF-8 outside strings")
            << usageLine("m", "r", t) + "\xa0" << false << ""
            << "" << qint64(0);
        QTest::newRow("not an object") << QByteArray("[\"usage\"]") << false << ""
                                       << "" << qint64(0);
        QTest::newRow("no usage marker")
            << QByteArray("{\"message\":{},\"timestamp\":\"" + t + "\"}") << false << ""
            << "" << qint64(0);
    }
    void parseTable() {
        QFETCH(QByteArray, line);
        QFETCH(bool, parses);
        const auto entry = parseClaudeLogLine(line);
        QCOMPARE(entry.has_value(), parses);
        // Qt's reader differs on duplicate names, on nesting past its depth limit, and lets
        // through raw control characters, unknown escapes and bytes that are not UTF-8.
        const QByteArray tag = QTest::currentDataTag();
        if (!tag.startsWith("later") && !tag.startsWith("deep") && !tag.startsWith("raw") &&
            !tag.startsWith("bad") && !tag.startsWith("invalid")) {
            QVERIFY(entry == referenceParse(line));
        }
        if (parses) {
            QFETCH(QString, key);
            QFETCH(QString, model);
            QFETCH(qint64, input);
            QCOMPARE(entry->key, UsageKey::of(key));
            QCOMPARE(entry->model, model);
            QCOMPARE(entry->input, input);
        }
    }

    // The key is kept as a hash of the id text, so ids written differently in the log must
    // still meet, and different texts must not.
    void keysFollowTheDecodedIds_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("plain and escaped accent")
            << QByteArray("m\xc3\xa9") << QByteArray("m\\u00e9") << true;
        QTest::newRow("four-byte letter and its surrogate pair")
            << QByteArray("\xf0\x9f\x98\x80") << QByteArray("\\ud83d\\ude00") << true;
        QTest::newRow("escaped slash") << QByteArray("a/b") << QByteArray("a\\/b") << true;
        QTest::newRow("one letter apart") << QByteArray("msg_01") << QByteArray("msg_02") << false;
        QTest::newRow("two lone surrogates")
            << QByteArray("\\ud800") << QByteArray("\\udc00") << false;
        QTest::newRow("lone surrogate and replacement letter")
            << QByteArray("\\ud800") << QByteArray("\xef\xbf\xbd") << false;
        QTest::newRow("lone surrogate and question mark")
            << QByteArray("\\ud800") << QByteArray("?") << false;
    }
    void keysFollowTheDecodedIds() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, same);
        const QByteArray t = "2026-12-16T10:20:30.5Z";
        const auto a = parseClaudeLogLine(usageLine(first, "r", t));
        const auto b = parseClaudeLogLine(usageLine(second, "r", t));
        QVERIFY(a && b);
        QVERIFY(!a->key.isEmpty());
        QCOMPARE(a->key == b->key, same);
        QVERIFY(a == referenceParse(usageLine(first, "r", t)));
        QVERIFY(b == referenceParse(usageLine(second, "r", t)));
    }

    void datesAgreeWithTheInternetDateParser_data() {
        QTest::addColumn<QString>("text");
        for (const char* text : {"2026-12-16T10:20:30.456Z",    "2026-12-16T10:20:30.4Z",
                                 "2026-12-16T10:20:30.123456z", "2024-02-29T23:59:59.999-05:30",
                                 "2023-02-29T10:00:00.1Z",      "2026-12-16T24:00:00.0Z",
                                 "2026-12-16T10:60:00.0Z",      "2026-12-16T10:20:60.0Z",
                                 "2026-13-01T00:00:00.0Z",      "0000-01-01T00:00:00.0Z",
                                 "0001-01-01T00:00:00.0Z",      "9999-12-31T23:59:59.9+23:59",
                                 "2026-12-16T10:20:30.Z",       "2026-12-16T10:20:30Z",
                                 "2026-12-16 10:20:30.1Z",      "2026-12-16T10:20:30.1",
                                 "2026-12-16T10:20:30.1+0200",  "2026-12-16T10:20:30.1+24:00",
                                 "2026-12-16T10:20:30.1+02:60", "2026-1-16T10:20:30.1Z",
                                 "x026-12-16T10:20:30.1Z"}) {
            QTest::newRow(text) << QString::fromLatin1(text);
        }
    }
    void datesAgreeWithTheInternetDateParser() {
        QFETCH(QString, text);
        const auto expected = InternetDate::parse(text, InternetDate::Fraction::required);
        const auto ms = parseFractionalInternetDateMs(text.toLatin1());
        QCOMPARE(ms.has_value(), expected.has_value());
        if (ms) {
            QCOMPARE(*ms, expected->toMSecsSinceEpoch());
        }
    }

    void noFoldersNothingAndFreshInstallNothing() {
        TestEnvironment test;
        ClaudeProvider provider(test.home(), false, std::make_shared<FileCache>());
        QVERIFY(!provider.entries(kNow.addDays(-7)));
        test.writeHomeFile(QStringLiteral(".claude/projects/p/a.jsonl"),
                           usageLine("m", "r", stamp(kNow.addSecs(-7200))) + "\n");
        QCOMPARE(provider.entries(kNow.addDays(-7))->size(), 1);
        ClaudeProvider fresh(test.home(), true, std::make_shared<FileCache>());
        QVERIFY(!fresh.entries(kNow.addDays(-7)));
        QCOMPARE(provider.id(), QStringLiteral("claude"));
        QCOMPARE(provider.name(), QStringLiteral("Claude Code"));
    }

    void bothFoldersAndTheCutOff() {
        TestEnvironment test;
        const QByteArray line = usageLine("m", "r", stamp(kNow.addSecs(-7200))) + "\n";
        const QByteArray noKey =
            usageLine(QByteArray(), QByteArray(), stamp(kNow.addSecs(-7200))) + "\n";
        // The same call in both folders counts once; calls without ids always count.
        test.writeHomeFile(QStringLiteral(".claude/projects/p/a.jsonl"), line + noKey);
        test.writeHomeFile(QStringLiteral(".config/claude/projects/q/b.jsonl"), line + noKey);
        // Exactly at the cut-off is kept; a moment before is not.
        const QDateTime cutoff = kNow.addDays(-7);
        test.writeHomeFile(QStringLiteral(".claude/projects/p/c.jsonl"),
                           usageLine("at", "r", stamp(cutoff)) + "\n" +
                               usageLine("before", "r", stamp(cutoff.addMSecs(-1))) + "\n");
        // A file last modified before the cut-off is not read, whatever it holds.
        const QString old =
            test.writeHomeFile(QStringLiteral(".claude/projects/p/old.jsonl"),
                               usageLine("old", "r", stamp(kNow.addSecs(-7200))) + "\n");
        setModified(old, cutoff.addSecs(-1));

        ClaudeProvider provider(test.home(), false, std::make_shared<FileCache>());
        const auto entries = provider.entries(cutoff);
        QVERIFY(entries);
        QList<UsageKey> keys;
        for (const UsageEntry& entry : *entries) {
            keys.append(entry.key);
        }
        QCOMPARE(keys, (QList<UsageKey>{UsageKey::of("m|r"), UsageKey(), UsageKey::of("at|r"),
                                        UsageKey()}));
    }

    // A count made while a quit stops the reads is no count: it gives nothing rather than
    // what it read so far, and the next count reads every file in full.
    void aStoppedCountGivesNothing() {
        TestEnvironment test;
        test.writeHomeFile(QStringLiteral(".claude/projects/p/a.jsonl"),
                           usageLine("m", "r", stamp(kNow.addSecs(-7200))) + "\n");
        ClaudeProvider provider(test.home(), false, std::make_shared<FileCache>());
        ReadStop::stopEveryRead();
        const auto stopped = provider.entries(kNow.addDays(-7));
        ReadStop::allowReads();
        QVERIFY(!stopped);
        QCOMPARE(provider.entries(kNow.addDays(-7))->size(), 1);
    }

    void onlyOldFilesGiveAnEmptyList() {
        TestEnvironment test;
        const QString old =
            test.writeHomeFile(QStringLiteral(".claude/projects/p/old.jsonl"),
                               usageLine("m", "r", stamp(kNow.addSecs(-7200))) + "\n");
        setModified(old, kNow.addDays(-8));
        ClaudeProvider provider(test.home(), false, std::make_shared<FileCache>());
        const auto entries = provider.entries(kNow.addDays(-7));
        QVERIFY(entries && entries->isEmpty());
    }

    void firstAppearanceWinsAcrossAppends() {
        TestEnvironment test;
        const QString a = test.home() + QStringLiteral("/.claude/projects/p/a.jsonl");
        const QString b = test.home() + QStringLiteral("/.claude/projects/p/b.jsonl");
        const QByteArray time = stamp(kNow.addSecs(-7200));
        write(a, usageLine("one", "r", time, "{\"input_tokens\":1}") + "\n");
        write(b, usageLine("two", "r", time, "{\"input_tokens\":2}") + "\n");
        ClaudeProvider provider(test.home(), false, std::make_shared<FileCache>());
        QCOMPARE(provider.entries(kNow.addDays(-7))->size(), 2);
        // The earlier file now logs b's call too: its copy comes first and wins.
        write(a, usageLine("two", "r", time, "{\"input_tokens\":20}") + "\n", true);
        const auto entries = provider.entries(kNow.addDays(-7));
        QCOMPARE(entries->size(), 2);
        QCOMPARE(entries->at(1).input, 20);
        QCOMPARE(*entries, *referenceEntries(test.home(), kNow.addDays(-7)));
    }

    // Random trees changed in random ways: the incremental, parallel, cached counting must
    // give exactly what reading everything afresh with Qt's JSON reader gives.
    void matchesAPlainReadingThroughChanges() {
        TestEnvironment test;
        QRandomGenerator random(20261216);
        const QStringList folders{QStringLiteral("/.claude/projects/a"),
                                  QStringLiteral("/.claude/projects/b/deep"),
                                  QStringLiteral("/.config/claude/projects/c")};
        QStringList files;
        auto randomLine = [&](const QDateTime& now) -> QByteArray {
            const QDateTime when = now.addSecs(-qint64(random.bounded(9 * 86400)));
            QByteArray time = when.toString(Qt::ISODateWithMs).toLatin1();
            const int kind = random.bounded(20);
            if (kind == 0) {
                time = when.toString(Qt::ISODate).toLatin1();  // no fraction
            }
            const QByteArray id = random.bounded(6) == 0
                                      ? QByteArray()
                                      : "msg_" + QByteArray::number(random.bounded(60));
            const QByteArray request = random.bounded(6) == 0
                                           ? QByteArray()
                                           : "req_" + QByteArray::number(random.bounded(3));
            const QByteArray usage =
                "{\"input_tokens\":" + QByteArray::number(random.bounded(1000)) +
                ",\"output_tokens\":" +
                (kind == 1 ? QByteArray("\"5\"") : QByteArray::number(random.bounded(100))) +
                ",\"cache_read_input_tokens\":" + QByteArray::number(random.bounded(50000)) + "}";
            QByteArray line =
                usageLine(id, request, time, usage,
                          kind == 2 ? QByteArray()
                                    : "\"model-" + QByteArray::number(random.bounded(3)) + "\"");
            if (kind == 3) {
                line = "{\"type\":\"user\",\"toolUseResult\":\"" +
                       QByteArray(random.bounded(5000), 'o') + "\"}";
            } else if (kind == 4) {
                line.truncate(random.bounded(int(line.size())));  // a line cut short
            } else if (kind == 5) {
                line.insert(random.bounded(int(line.size())), "\xff");
            } else if (kind == 6) {
                line = QByteArray();
            }
            return line + "\n";
        };

        QDateTime now = kNow;
        ClaudeProvider provider(test.home(), false, std::make_shared<FileCache>());
        for (int round = 0; round < 12; ++round) {
            const int changes = round == 0 ? 25 : 1 + random.bounded(6);
            for (int c = 0; c < changes; ++c) {
                const int what = files.isEmpty() || round == 0 ? 0 : random.bounded(10);
                if (what == 0) {
                    const QString path = test.home() + folders[random.bounded(folders.size())] +
                                         QStringLiteral("/s%1.jsonl").arg(files.size());
                    QByteArray data;
                    for (int i = random.bounded(40); i > 0; --i) {
                        data += randomLine(now);
                    }
                    write(path, data);
                    files.append(path);
                    continue;
                }
                const QString path = files[random.bounded(files.size())];
                if (what == 1) {
                    // Cut shorter, then written on.
                    QFile file(path);
                    QVERIFY(file.resize(file.size() / 3));
                    write(path, randomLine(now), true);
                } else if (what == 2) {
                    // Replaced by another file.
                    QByteArray data;
                    for (int i = random.bounded(60); i > 0; --i) {
                        data += randomLine(now);
                    }
                    write(path + QStringLiteral(".new"), data);
                    QVERIFY(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                                     QFile::encodeName(path).constData()) == 0);
                } else if (what == 3) {
                    setModified(path, now.addDays(-8));
                } else {
                    QByteArray data;
                    for (int i = 1 + random.bounded(10); i > 0; --i) {
                        data += randomLine(now);
                    }
                    if (random.bounded(3) == 0) {
                        data += "{\"type\":\"assis";  // a line still being written
                    }
                    write(path, data, true);
                }
            }
            now = now.addSecs(random.bounded(3) * 3600);
            const QDateTime cutoff = now.addDays(-7);
            const auto expected = referenceEntries(test.home(), cutoff);
            QVERIFY(expected);
            QVERIFY(!expected->isEmpty());
            QCOMPARE(*provider.entries(cutoff), *expected);
            QCOMPARE(*provider.entries(cutoff), *expected);  // again, from what was kept
        }
    }
};

QTEST_GUILESS_MAIN(TestClaudeProvider)
#include "tst_claudeprovider.moc"
