#include "platform/linux/AutostartLoginItem.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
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

struct Run {
    bool ok = false;  // ran and exited with 0
    QByteArray output;
};

Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    return {finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            process.readAll()};
}

// The command of a systemd unit's ExecStart line: words split at blanks outside double quotes,
// backslash escapes and "%%" undone.
QStringList unitCommand(const QByteArray& unit) {
    QString line;
    for (const QByteArray& raw : unit.split('\n')) {
        if (raw.startsWith("ExecStart=")) {
            line = QString::fromUtf8(raw.mid(int(qstrlen("ExecStart="))));
        }
    }
    while (!line.isEmpty() && QStringLiteral(":-+!@").contains(line.front())) {
        line.remove(0, 1);
    }
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == '\\' && i + 1 < line.size()) {
            const QChar next = line.at(++i);
            word += next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next;
            inWord = true;
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) {
                words.append(word.replace("%%", "%"));
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.append(word.replace("%%", "%"));
    }
    return words;
}

}  // namespace

class TestAutostartLoginItem : public QObject {
    Q_OBJECT

private slots:
    // The session splits Exec as a command: whatever the path holds, it must come back as the
    // one program, never as a second command or a field code. A path holding "%" is started
    // through a launcher that passes it on as it stands; one holding a backslash is refused,
    // and nothing is written.
    void programPathRoundTrips_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("throughLauncher");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "/usr/bin/meterwick" << false << false;
        QTest::newRow("spaces") << "/home/a b/My Apps/meterwick" << false << false;
        QTest::newRow("quotes") << "/opt/\"quoted\"/it's/meterwick" << false << false;
        QTest::newRow("percent and field codes") << "/opt/100%/%f %U %%/meterwick" << true << false;
        QTest::newRow("percent and equals") << "/opt/100%=x/a=b/meterwick" << true << false;
        QTest::newRow("dollar and backtick")
            << "/opt/$HOME/$(rm -rf x)/`id`/meterwick" << false << false;
        QTest::newRow("backslashes") << "/opt/a\\b\\\\c\\s\\n/meterwick\\" << false << true;
        QTest::newRow("semicolon and ampersand") << "/opt/a;b&&c|d/meterwick" << false << false;
        QTest::newRow("tab and newline") << "/opt/a\tb/c\nd/meterwick" << false << false;
        QTest::newRow("non-ASCII")
            << QString::fromUtf8("/home/J\xC3\xBCrgen/\xE2\x9C\x93/meterwick") << false << false;
    }
    void programPathRoundTrips() {
        QFETCH(QString, program);
        QFETCH(bool, throughLauncher);
        QFETCH(bool, refused);
        // The format itself carries every path.
        QCOMPARE(DesktopEntry::execCommand(
                     "[Desktop Entry]\nExec=" + DesktopEntry::execValue({program}).toUtf8() + "\n"),
                 QStringList{program});

        QTemporaryDir config;
        const QString folder = config.path() + "/autostart";
        AutostartLoginItem item(folder, program);
        QVERIFY(!item.isEnabled());
        if (refused) {
            const std::optional<QString> failure = item.registerItem();
            QVERIFY(failure && failure->contains("backslash"));
            QVERIFY(!QFile::exists(folder + "/meterwick.desktop"));
            QVERIFY(!item.isEnabled());
            return;
        }

        QCOMPARE(item.registerItem(), std::optional<QString>());
        const QByteArray written = readFile(folder + "/meterwick.desktop");
        const QStringList expected =
            throughLauncher ? QStringList{"nice", "-n", "0", program} : QStringList{program};
        QCOMPARE(DesktopEntry::execCommand(written), expected);
        QCOMPARE(DesktopEntry::value(written, "Type"), std::optional<QString>("Application"));
        QCOMPARE(DesktopEntry::value(written, "Name"), std::optional<QString>("Meterwick"));
        QVERIFY(!written.contains('\r'));
        QCOMPARE(written.count('\n'), 4);  // one line per key, whatever the path holds
        QVERIFY(item.isEnabled());
        QCOMPARE(item.unregisterItem(), std::optional<QString>());
        QVERIFY(!QFile::exists(folder + "/meterwick.desktop"));

        if (throughLauncher) {
            // An entry an earlier version started through env is still ours.
            writeFile(folder + "/meterwick.desktop",
                      "[Desktop Entry]\nExec=" +
                          DesktopEntry::execValue({"env", program}).toUtf8() + "\n");
            QVERIFY(item.isEnabled());
            QCOMPARE(item.unregisterItem(), std::optional<QString>());
            QVERIFY(!QFile::exists(folder + "/meterwick.desktop"));
        }
    }

    // The entry as the desktops read it: the validator accepts it, systemd's autostart
    // generator makes a unit that runs the program, and GLib starts exactly that program. The
    // last two run where they are installed. The program is a script that writes down the path
    // it was started as.
    void desktopsStartTheProgram_data() {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("plain") << "Apps";
        QTest::newRow("spaces") << "My  Apps";
        QTest::newRow("quotes") << "\"quoted\" it's";
        QTest::newRow("percent") << "100% %f %%";
        QTest::newRow("percent and equals") << "100%=x a=b";
        QTest::newRow("dollar and backtick") << "$HOME `id`";
        QTest::newRow("semicolon, hash, ampersand") << "a;b#c=d&e";
        QTest::newRow("tab and newline") << "a\tb\nc";
        QTest::newRow("non-ASCII") << QString::fromUtf8("J\xC3\xBCrgen \xE2\x9C\x93");
    }
    void desktopsStartTheProgram() {
        QFETCH(QString, folderName);
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (desktop-file-utils)");
        QTemporaryDir scratch;
        const QString marker = scratch.filePath("started");
        QVERIFY(QDir().mkpath(scratch.filePath(folderName)));
        const QString program = scratch.filePath(folderName + "/meterwick");
        writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > \"$MW_MARKER\"\n");
        QVERIFY(
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString config = scratch.filePath("config");
        AutostartLoginItem item(config + "/autostart", program);
        QCOMPARE(item.registerItem(), std::optional<QString>());

        const Run validated = run(validator, {item.path()});
        QVERIFY2(validated.ok && validated.output.isEmpty(), validated.output.constData());

        const QString generator =
            QStringLiteral("/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator");
        if (QFile::exists(generator)) {
            const QString units = scratch.filePath("units");
            QVERIFY(QDir().mkpath(units));
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_CONFIG_HOME", config);
            env.insert("XDG_CONFIG_DIRS", scratch.filePath("none"));
            QVERIFY(run(generator, {units, units, units}, env).ok);
            const QByteArray unit = readFile(units + "/app-meterwick@autostart.service");
            QVERIFY2(!unit.isEmpty(), "the generator made no unit of the entry");
            const QStringList execStart = unitCommand(unit);
            QVERIFY2(!execStart.isEmpty() && execStart.last() == program, unit.constData());
            QVERIFY(execStart.first() == program || execStart.first().endsWith("/nice"));
        }

        const QString gio = QStandardPaths::findExecutable("gio");
        if (!gio.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("MW_MARKER", marker);
            QVERIFY(run(gio, {"launch", item.path()}, env).ok);
            QTRY_COMPARE(readFile(marker), program.toUtf8());
        }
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

    // A file where the autostart folder, or one above it, should be: the text names the folder,
    // the file and what to do, never only the system's "File exists".
    void fileInTheWayIsNamed_data() {
        QTest::addColumn<QString>("file");    // made a file, under the scratch folder
        QTest::addColumn<QString>("folder");  // the autostart folder, under the scratch folder
        QTest::newRow("the autostart folder") << "config/autostart"
                                              << "config/autostart";
        QTest::newRow("the folder above it") << "config"
                                             << "config/autostart";
    }
    void fileInTheWayIsNamed() {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QTemporaryDir scratch;
        QVERIFY(QDir().mkpath(QFileInfo(scratch.filePath(file)).path()));
        writeFile(scratch.filePath(file), "not a folder");
        AutostartLoginItem item(scratch.filePath(folder), "/usr/bin/meterwick");
        const std::optional<QString> failure = item.registerItem();
        QVERIFY(failure.has_value());
        QVERIFY2(failure->contains(scratch.filePath(folder)), qPrintable(*failure));
        QVERIFY2(failure->contains("named " + scratch.filePath(file) + " is in the way"),
                 qPrintable(*failure));
        QVERIFY2(failure->contains("Move or rename that file"), qPrintable(*failure));
        QVERIFY(!item.isEnabled());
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
