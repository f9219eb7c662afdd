/*
 * Checks how a Defaults suite stores typed values in a JSON file, reads them back, and copes with
 * a file it can't parse. Tests that touch the disk work on suite.json in a temporary directory of
 * their own. They write through one Defaults object and read through another built on the same
 * path, so a passing check speaks for the file and not for values held in memory. Without a write
 * delay a change has to be in the file when the setter returns, since no event loop runs before
 * the second object reads it.
 */
#include "platform/CappedFile.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Gives an empty array both for an empty file and for one that can't be opened, so a caller has to
// establish first that the file exists.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestDefaults : public QObject {
    Q_OBJECT

private slots:
    void valuesKeepTheirKindAcrossAReopen() {
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
        {
            Defaults defaults(path);
            defaults.setBoolean("flag", true);
            defaults.setInteger("speed", 300);
            defaults.setString("text", "Rings + %");
            defaults.setStringList("list", {"grok", "cursor"});
            // The explicit length of 3 keeps the leading zero byte, where a plain C string would
            // end at once.
            defaults.setData("blob", QByteArray("\x00\x01{", 3));
            defaults.setDate("when", when);
            defaults.setStringMap("map", {{"codex", "Website"}});
            defaults.setDateMap("times", {{"claude", when}});
        }
        Defaults reopened(path);
        QCOMPARE(reopened.boolean("flag"), true);
        QCOMPARE(reopened.integer("speed"), 300);
        QCOMPARE(reopened.string("text"), QString("Rings + %"));
        QCOMPARE(reopened.stringList("list"), (QStringList{"grok", "cursor"}));
        QCOMPARE(reopened.data("blob"), QByteArray("\x00\x01{", 3));
        QCOMPARE(reopened.date("when"), when);
        QCOMPARE(reopened.stringMap("map")->value("codex"), QString("Website"));
        QCOMPARE(reopened.dateMap("times")->value("claude"), when);
    }

    void wrongKindReadsAsAbsent() {
        Defaults defaults;
        defaults.setString("flag", "true");
        defaults.setNumber("speed", 300.5);
        // One entry of the wrong kind makes the whole map absent: "codex" is a proper string, but
        // the 3 under "grok" spoils the map. The list below fails the same way over its 1.
        defaults.setRaw("map", QJsonObject{{"codex", "Website"}, {"grok", 3}});
        defaults.setRaw("times", QJsonObject{{"claude", 5}});
        defaults.setRaw("list", QJsonArray{"a", 1});
        QVERIFY(!defaults.boolean("flag"));
        QVERIFY(!defaults.integer("speed"));
        QCOMPARE(defaults.number("speed"), 300.5);
        QVERIFY(!defaults.stringMap("map"));
        QVERIFY(!defaults.dateMap("times"));
        QVERIFY(!defaults.stringList("list"));
        QVERIFY(!defaults.date("flag"));
        QVERIFY(!defaults.data("flag"));
        QVERIFY(!defaults.string("missing"));
    }

    void unreadableFileReadsAsEmpty() {
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"flag\": tr");
        file.close();
        Defaults defaults(path);
        QVERIFY(!defaults.contains("flag"));
        defaults.setBoolean("flag", false);
        // Comparing with false tells a stored false from a missing value, which an empty optional
        // would not equal.
        QCOMPARE(Defaults(path).boolean("flag"), false);
    }

    // A file that does not parse is renamed aside before anything is written over it, so the
    // user's settings can still be recovered by hand.
    void damagedFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("damaged");
        QTest::newRow("cut off mid-value") << QByteArray("{\"menuBarDisplayMode\": \"per");
        QTest::newRow("an array, not an object") << QByteArray("[1, 2, 3]");
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\x13{\"a\":1}", 10);
        // We never write these: a write that was cut short left them.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("only white space") << QByteArray("\n  \n");
        // Far more than we ever write: not even read.
        QTest::newRow("past the cap") << QByteArray("{\"menuBarDisplayMode\": \"percent\"}") +
                                             QByteArray(CappedFile::kRecordLimit, ' ');
    }
    void damagedFileIsKeptAside() {
        QFETCH(QByteArray, damaged);
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();

        // Has to come before the suite is opened, which is when the warning is due; the test also
        // fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Settings file .* could not be read; kept as"));
        Defaults defaults(path);
        QVERIFY(!defaults.contains("menuBarDisplayMode"));
        defaults.setBoolean("flag", true);

        const QStringList aside = QDir(dir.path()).entryList({"suite.json.corrupt-*"}, QDir::Files);
        // Also guards the first() below, which needs a list that isn't empty.
        QCOMPARE(aside.size(), 1);
        QCOMPARE(contents(dir.filePath(aside.first())), damaged);
        QCOMPARE(Defaults(path).boolean("flag"), true);
    }

    // With a write delay, a burst of changes is readable at once and reaches the file together
    // once the delay has passed, or earlier on a flush or when the suite ends.
    void delayedWritesLandTogether() {
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        {
            Defaults defaults(path);
            defaults.setWriteDelay(50ms);
            defaults.setInteger("a", 1);
            defaults.setInteger("b", 2);
            defaults.remove("a");
            QCOMPARE(defaults.integer("b"), 2);
            // No event loop has run since the setters, so the delay's timer can't have fired,
            // however slow the machine.
            QVERIFY(!QFile::exists(path));
            // Waiting here runs the event loop that lets the delayed write happen; each try reads
            // the file afresh.
            QTRY_COMPARE(Defaults(path).integer("b"), 2);
            QVERIFY(!Defaults(path).contains("a"));

            defaults.setWriteDelay(1h);
            defaults.setInteger("c", 3);
            // The hour can't be waited for; a write set going for now (posted, or on a timer
            // that is due at once) would have landed within one turn of the event loop.
            QCoreApplication::processEvents();
            QVERIFY(!Defaults(path).contains("c"));
            defaults.flush();
            QCOMPARE(Defaults(path).integer("c"), 3);
            // Still under the one-hour delay, so only the end of the scope can bring this value to
            // the file.
            defaults.setInteger("d", 4);
        }
        QCOMPARE(Defaults(path).integer("d"), 4);
    }

    void removeDropsTheKey() {
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        Defaults defaults(path);
        defaults.setString("menuFocusedTool", "codex");
        defaults.remove("menuFocusedTool");
        QVERIFY(!Defaults(path).contains("menuFocusedTool"));
    }
};

QTEST_GUILESS_MAIN(TestDefaults)
#include "tst_defaults.moc"
