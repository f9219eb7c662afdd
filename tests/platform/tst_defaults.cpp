#include "platform/Defaults.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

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
        QCOMPARE(Defaults(path).boolean("flag"), false);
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
