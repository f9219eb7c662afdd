#include "platform/linux/AutostartLoginItem.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestAutostartLoginItem : public QObject {
    Q_OBJECT

private slots:
    // The session splits Exec as a command: whatever the path holds, it must come back as the
    // one program, never as a second command or a field code.
    void programPathRoundTrips_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << "/usr/bin/meterwick";
        QTest::newRow("spaces") << "/home/a b/My Apps/meterwick";
        QTest::newRow("quotes") << "/opt/\"quoted\"/it's/meterwick";
        QTest::newRow("percent and field codes") << "/opt/100%/%f %U %%/meterwick";
        QTest::newRow("dollar and backtick") << "/opt/$HOME/$(rm -rf x)/`id`/meterwick";
        QTest::newRow("backslashes") << "/opt/a\\b\\\\c\\s\\n/meterwick\\";
        QTest::newRow("semicolon and ampersand") << "/opt/a;b&&c|d/meterwick";
        QTest::newRow("non-ASCII")
            << QString::fromUtf8("/home/J\xC3\xBCrgen/\xE2\x9C\x93/meterwick");
    }
    void programPathRoundTrips() {
        QFETCH(QString, program);
        QTemporaryDir config;
        const QString folder = config.path() + "/autostart";
        AutostartLoginItem item(folder, program);
        QVERIFY(!item.isEnabled());

        QCOMPARE(item.registerItem(), std::optional<QString>());
        const QByteArray written = readFile(folder + "/meterwick.desktop");
        QCOMPARE(DesktopEntry::execCommand(written), QStringList{program});
        QCOMPARE(DesktopEntry::value(written, "Type"), std::optional<QString>("Application"));
        QCOMPARE(DesktopEntry::value(written, "Name"), std::optional<QString>("Meterwick"));
        QVERIFY(!written.contains('\r'));
        QCOMPARE(written.count('\n'), 4);  // one line per key, whatever the path holds
        QVERIFY(item.isEnabled());
    }

    void whatCountsAsEnabled_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("enabled");
        const QByteArray ours =
            "[Desktop Entry]\nType=Application\nName=Meterwick\n"
            "Exec=\"/usr/bin/meterwick\"\n";
        QTest::newRow("ours") << ours << true;
        QTest::newRow("ours, unquoted")
            << QByteArray("[Desktop Entry]\nExec=/usr/bin/meterwick\n") << true;
        QTest::newRow("Hidden=true") << ours + "Hidden=true\n" << false;
        QTest::newRow("Hidden=false") << ours + "Hidden=false\n" << true;
        QTest::newRow("switched off in GNOME") << ours + "X-GNOME-Autostart-enabled=false\n"
                                               << false;
        QTest::newRow("Hidden in another group") << ours + "[Desktop Action x]\nHidden=true\n"
                                                 << true;
        QTest::newRow("another program")
            << QByteArray("[Desktop Entry]\nExec=/usr/bin/other --meterwick\n") << false;
        QTest::newRow("another copy of us")
            << QByteArray("[Desktop Entry]\nExec=/tmp/meterwick\n") << false;
        QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nName=Meterwick\n") << false;
        QTest::newRow("not a desktop entry") << QByteArray("\x00\xff garbage\n", 12) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void whatCountsAsEnabled() {
        QFETCH(QByteArray, contents);
        QFETCH(bool, enabled);
        QTemporaryDir folder;
        writeFile(folder.path() + "/meterwick.desktop", contents);
        AutostartLoginItem item(folder.path(), "/usr/bin/meterwick");
        QCOMPARE(item.isEnabled(), enabled);

        // Registering replaces whatever stood there with an entry that is on.
        QCOMPARE(item.registerItem(), std::optional<QString>());
        QVERIFY(item.isEnabled());
        QCOMPARE(readFile(folder.path() + "/meterwick.desktop"), item.contents());
    }

    void unregisterRemovesOnlyOurEntry() {
        QTemporaryDir folder;
        const QString path = folder.path() + "/meterwick.desktop";
        AutostartLoginItem item(folder.path(), "/usr/bin/meterwick");

        QCOMPARE(item.unregisterItem(), std::optional<QString>());  // nothing there: done

        QCOMPARE(item.registerItem(), std::optional<QString>());
        QCOMPARE(item.unregisterItem(), std::optional<QString>());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!item.isEnabled());

        const QByteArray foreign = "[Desktop Entry]\nExec=/usr/bin/other\n";
        writeFile(path, foreign);
        QCOMPARE(item.unregisterItem(), std::optional<QString>());
        QCOMPARE(readFile(path), foreign);
    }

    // Runs as root here, so permissions can't make a folder unwritable: something in the way
    // does the same.
    void failuresCarryTheSystemsText() {
        QTemporaryDir config;
        const QString fileInTheWay = config.path() + "/autostart";
        writeFile(fileInTheWay, "not a folder");
        AutostartLoginItem blocked(fileInTheWay, "/usr/bin/meterwick");
        const std::optional<QString> error = blocked.registerItem();
        QVERIFY(error.has_value());
        QVERIFY(!error->isEmpty());
        QVERIFY(!blocked.isEnabled());

        const QString folder = config.path() + "/other";
        QVERIFY(QDir().mkpath(folder + "/meterwick.desktop/inside"));
        AutostartLoginItem folderInTheWay(folder, "/usr/bin/meterwick");
        QVERIFY(folderInTheWay.registerItem().has_value());
        QVERIFY(folderInTheWay.unregisterItem().has_value());
        QVERIFY(!folderInTheWay.isEnabled());
    }

    void folderFollowsXdgConfigHome() {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QCOMPARE(AutostartLoginItem::defaultFolder(), config.path() + "/autostart");
        qputenv("APPIMAGE", "/home/a/Meterwick.AppImage");
        QCOMPARE(AutostartLoginItem::currentProgram(), QString("/home/a/Meterwick.AppImage"));
        qunsetenv("APPIMAGE");
        QCOMPARE(AutostartLoginItem::currentProgram(), QCoreApplication::applicationFilePath());
    }
};

QTEST_GUILESS_MAIN(TestAutostartLoginItem)
#include "tst_autostartloginitem.moc"
