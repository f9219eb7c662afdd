#include "FullFolder.h"
#include "ReadOnlyMount.h"
#include "platform/linux/AutostartLoginItem.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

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
// the escapes systemd knows and "%%" undone. An escape it does not know keeps its backslash, as
// systemd keeps it.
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
            if (next == 'n' || next == 't' || next == 's') {
                word += next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : QChar(' ');
            } else if (QStringLiteral("\\\"'").contains(next)) {
                word += next;
            } else {
                word += c;
                word += next;
            }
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
    // one program, never as a second command or a field code. A path holding "%", a quote or
    // a control character is started through a launcher that passes it on as it stands; one
    // holding a backslash, a "$" or a "`" is refused with a text naming them, and nothing is
    // written; so is one that isn't UTF-8, which no entry can name.
    void programPathRoundTrips_data() {
        QTest::addColumn<QByteArray>("programPath");
        QTest::addColumn<bool>("throughLauncher");
        QTest::addColumn<QString>("refusedFor");  // what the refusal names; empty: accepted
        QTest::newRow("plain") << QByteArray("/usr/bin/meterwick") << false << "";
        QTest::newRow("spaces") << QByteArray("/home/a b/My Apps/meterwick") << false << "";
        QTest::newRow("quotes") << QByteArray("/opt/\"quoted\"/it's/meterwick") << true << "";
        QTest::newRow("percent and field codes")
            << QByteArray("/opt/100%/%f %U %%/meterwick") << true << "";
        QTest::newRow("percent and equals")
            << QByteArray("/opt/100%=x/a=b/meterwick") << true << "";
        QTest::newRow("dollar and backtick") << QByteArray("/opt/$HOME/$(rm -rf x)/`id`/meterwick")
                                             << false << "a dollar sign ($) and a backtick (`)";
        QTest::newRow("dollar") << QByteArray("/opt/US$/meterwick") << false << "a dollar sign ($)";
        QTest::newRow("backtick") << QByteArray("/opt/it`s/meterwick") << false << "a backtick (`)";
        QTest::newRow("percent and dollar")
            << QByteArray("/opt/100%/$5/meterwick") << false << "a dollar sign ($)";
        QTest::newRow("backslashes")
            << QByteArray("/opt/a\\b\\\\c\\s\\n/meterwick\\") << false << "a backslash (\\)";
        QTest::newRow("semicolon and ampersand")
            << QByteArray("/opt/a;b&&c|d/meterwick") << false << "";
        QTest::newRow("tab and newline") << QByteArray("/opt/a\tb/c\nd/meterwick") << true << "";
        QTest::newRow("non-ASCII")
            << QByteArray("/home/J\xC3\xBCrgen/\xE2\x9C\x93/meterwick") << false << "";
        QTest::newRow("not UTF-8")
            << QByteArray("/home/a/lat\xE9n/meterwick") << false
            << QString::fromUtf8("a name that isn't UTF-8 text (/home/a/lat\uFFFDn/meterwick)");
    }
    void programPathRoundTrips() {
        QFETCH(QByteArray, programPath);
        QFETCH(bool, throughLauncher);
        QFETCH(QString, refusedFor);
        const bool refused = !refusedFor.isEmpty();
        const QString program = QString::fromUtf8(programPath);
        // The format itself carries every path.
        QCOMPARE(DesktopEntry::execCommand(
                     "[Desktop Entry]\nExec=" + DesktopEntry::execValue({program}).toUtf8() + "\n"),
                 QStringList{program});

        QTemporaryDir config;
        const QString folder = config.path() + "/autostart";
        AutostartLoginItem item(folder, programPath);
        QVERIFY(!item.isEnabled());
        if (refused) {
            const std::optional<QString> failure = item.registerItem();
            QVERIFY(failure.has_value());
            QCOMPARE(*failure, "Meterwick can't open at login while its path contains " +
                                   refusedFor + ". Move or rename it, then try again.");
            QVERIFY(!QFile::exists(folder + "/meterwick.desktop"));
            QVERIFY(!item.isEnabled());
            // An entry that names no program (as an earlier version wrote for a path that
            // isn't UTF-8) starts nothing: it never reads as on.
            QVERIFY(QDir().mkpath(folder));
            writeFile(folder + "/meterwick.desktop", "[Desktop Entry]\nExec=\"\"\n");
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
            // An entry an earlier version wrote is still ours: it started a path holding "%"
            // through env, and any other path itself.
            const QStringList earlier =
                program.contains('%') ? QStringList{"env", program} : QStringList{program};
            writeFile(folder + "/meterwick.desktop",
                      "[Desktop Entry]\nExec=" + DesktopEntry::execValue(earlier).toUtf8() + "\n");
            QVERIFY(item.isEnabled());
            QCOMPARE(item.unregisterItem(), std::optional<QString>());
            QVERIFY(!QFile::exists(folder + "/meterwick.desktop"));
        }
    }

    // The entry as the desktops read it: the validator accepts it, GLib starts exactly that
    // program, and systemd, asked about the unit its autostart generator makes of the entry,
    // finds the program and no escape it does not know (it would keep the backslash as part of
    // the path). A program the entry can't carry to all of them is refused, and nothing is
    // written. The program is a script that writes down the path it was started as.
    void desktopsStartTheProgram_data() {
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "Apps" << false;
        QTest::newRow("spaces") << "My  Apps" << false;
        QTest::newRow("quotes") << "\"quoted\" it's" << false;
        QTest::newRow("percent") << "100% %f %%" << false;
        QTest::newRow("percent and equals") << "100%=x a=b" << false;
        QTest::newRow("dollar and backtick") << "$HOME `id`" << true;
        QTest::newRow("percent and dollar") << "100% $5" << true;
        QTest::newRow("semicolon, hash, ampersand") << "a;b#c=d&e" << false;
        QTest::newRow("tab and newline") << "a\tb\nc" << false;
        QTest::newRow("non-ASCII") << QString::fromUtf8("J\xC3\xBCrgen \xE2\x9C\x93") << false;
    }
    void desktopsStartTheProgram() {
        QFETCH(QString, folderName);
        QFETCH(bool, refused);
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
        AutostartLoginItem item(config + "/autostart", QFile::encodeName(program));
        if (refused) {
            const std::optional<QString> failure = item.registerItem();
            QVERIFY(failure && failure->contains("Move or rename it"));
            QVERIFY(!QFile::exists(item.path()));
            return;
        }
        QCOMPARE(item.registerItem(), std::optional<QString>());

        const Run validated = run(validator, {item.path()});
        QVERIFY2(validated.ok && validated.output.isEmpty(), validated.output.constData());

        const QString gio = QStandardPaths::findExecutable("gio");
        if (!gio.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("MW_MARKER", marker);
            QVERIFY(run(gio, {"launch", item.path()}, env).ok);
            QTRY_COMPARE(readFile(marker), program.toUtf8());
        }

        QString generator;
        for (const QString folder :
             {"/usr/lib/systemd/user-generators", "/lib/systemd/user-generators"}) {
            if (QFile::exists(folder + "/systemd-xdg-autostart-generator")) {
                generator = folder + "/systemd-xdg-autostart-generator";
                break;
            }
        }
        const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
        if (generator.isEmpty() || analyze.isEmpty()) {
            QSKIP(
                "systemd is not installed: its autostart generator and systemd-analyze are "
                "missing (package systemd)");
        }
        const QString units = scratch.filePath("units");
        QVERIFY(QDir().mkpath(units));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("XDG_CONFIG_DIRS", scratch.filePath("none"));
        QVERIFY(run(generator, {units, units, units}, env).ok);
        const QString unit = units + "/app-meterwick@autostart.service";
        QVERIFY2(QFile::exists(unit), "the generator made no unit of the entry");
        const Run verified = run(analyze, {"verify", unit});
        QVERIFY2(verified.ok && verified.output.isEmpty(),
                 (verified.output + "\n" + readFile(unit)).constData());
        const QStringList execStart = unitCommand(readFile(unit));
        QVERIFY2(!execStart.isEmpty() && execStart.last() == program, readFile(unit).constData());
        QVERIFY(execStart.first() == program || execStart.first().endsWith("/nice"));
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
    }

    // What stands in the way of the entry itself: the text names the file or the folder and what
    // to do, beside the system's reason, never only "Is a directory" or "Read-only file system".
    // Unregistering says so too where an entry of ours is left; a folder in the entry's place
    // is none, so undoing a registration that failed there has nothing to report.
    void entryInTheWayIsNamed_data() {
        // "folder" where the entry goes, "read-only", "full", "full above" the folder
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("registering");
        QTest::addColumn<QString>("unregistering");  // empty: succeeds
        QTest::newRow("a folder where the entry goes")
            << "folder"
            << "Meterwick can't open at login: it needs to write the file %1, but a folder of "
               "that name is in the way. Move or rename that folder, then try again."
            << "";
        QTest::newRow("a read-only autostart folder")
            << "read-only"
            << "Meterwick can't open at login: it couldn't write the file %1 (Read-only file "
               "system). Check that you may write in the folder %2, then try again."
            << "Meterwick will still open at login: it couldn't remove the file %1 (Read-only "
               "file system). Check that you may change the folder %2, then try again.";
        // Room is wanted there, not permission.
        QTest::newRow("a full disk")
            << "full"
            << "Meterwick can't open at login: it couldn't write the file %1 (No space left on "
               "device): the disk is full. Free some space on it, then try again."
            << "";
        QTest::newRow("a full disk, before the folder is made")
            << "full above"
            << "Meterwick can't open at login: it couldn't make the folder %2 (No space left on "
               "device): the disk is full. Free some space on it, then try again."
            << "";
    }
    void entryInTheWayIsNamed() {
        QFETCH(QString, obstacle);
        QFETCH(QString, registering);
        QFETCH(QString, unregistering);
        const bool readOnly = obstacle == "read-only";
        QTemporaryDir config;
        std::optional<FullFolder> disk;
        if (obstacle == "full") {
            disk.emplace(Disk::fullFileSystem);
            if (disk->skipReason()) {
                QSKIP(disk->skipReason());
            }
            disk->fill();
        }
        const QString folder = disk ? disk->path() : config.filePath("autostart");
        ReadOnlyMount mount;
        if (obstacle == "full above") {
            // A file system with room for no file or folder besides its own top.
            if (const char* reason = mount.mountOn(config.path(), "size=64k,nr_inodes=1")) {
                QSKIP(reason);
            }
        } else {
            QVERIFY(QDir().mkpath(folder));
        }
        AutostartLoginItem item(folder, "/usr/bin/meterwick");
        if (readOnly) {
            // An entry of ours there first, then the folder can no longer be changed.
            if (const char* reason = mount.mountOn(folder)) {
                QSKIP(reason);
            }
            QCOMPARE(item.registerItem(), std::optional<QString>());
            QVERIFY(mount.makeReadOnly());
        } else if (obstacle == "folder") {
            QVERIFY(QDir().mkpath(item.path() + "/inside"));
        }
        const auto said = [&](QString text) -> std::optional<QString> {
            if (text.isEmpty()) {
                return std::nullopt;
            }
            return text.replace("%1", item.path()).replace("%2", folder);
        };
        QCOMPARE(item.registerItem(), said(registering));
        QCOMPARE(item.unregisterItem(), said(unregistering));
        QCOMPARE(item.isEnabled(), readOnly);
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
        // The path as the system has it, whether or not it is UTF-8.
        for (const QByteArray& appImage : {QByteArray("/home/a/Meterwick.AppImage"),
                                           QByteArray("/home/a/lat\xe9n/M.AppImage")}) {
            qputenv("APPIMAGE", appImage);
            QCOMPARE(AutostartLoginItem::currentProgram(), appImage);
        }
        qunsetenv("APPIMAGE");
        QCOMPARE(AutostartLoginItem::currentProgram(),
                 QFile::encodeName(QCoreApplication::applicationFilePath()));
    }
};

QTEST_GUILESS_MAIN(TestAutostartLoginItem)
#include "tst_autostartloginitem.moc"
