/*
 * Checks how the launcher chooses among candidate programs, starts one, and tells whether one is
 * already running. Most cases use a fake workspace: a test fills in what is installed and running,
 * calls the launcher, then reads back what was launched or opened. The last two cases use the real
 * XDG workspace with files and a process made below the test's home folder, and a table in between
 * checks how a desktop entry's command line is split.
 */
#include "FakeWorkspace.h"
#include "TestEnvironment.h"
#include "app/AntigravityLauncher.h"
#include "platform/Paths.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/XdgWorkspace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

const QString kApp = QStringLiteral("/usr/share/applications/antigravity.desktop");
const QString kIde = QStringLiteral("/usr/bin/antigravity-ide");

// The key is the candidate as the launcher asks for it, the value the place where it is found. The
// app is asked for by its desktop file name and found at a full path; the IDE is asked for by
// path, so both are the same. A name left out of `which` is simply not installed.
void install(FakeWorkspace& workspace, const QStringList& which) {
    if (which.contains(QStringLiteral("app"))) {
        workspace.installed.insert(QStringLiteral("antigravity.desktop"), kApp);
    }
    if (which.contains(QStringLiteral("ide"))) {
        workspace.installed.insert(QStringLiteral("/usr/bin/antigravity-ide"), kIde);
    }
}

// Missing parent folders are made first, since opening a file does not create them. QVERIFY
// returns from this helper only: a failure is recorded, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& contents, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    // The owner's execute bit is added to the existing permissions; a script cannot be started as
    // a program without it.
    if (executable) {
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
}

}  // namespace

class AntigravityLauncherTest : public QObject {
    Q_OBJECT

private slots:
    void open_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("launched");
        QTest::newRow("both: the first") << QStringList{"app", "ide"} << kApp;
        QTest::newRow("only the IDE") << QStringList{"ide"} << kIde;
        // An empty `launched` stands for no launch at all, which open() takes as the sign to
        // expect the download page.
        QTest::newRow("neither: the download page") << QStringList{} << QString();
    }

    void open() {
        QFETCH(QStringList, installed);
        QFETCH(QString, launched);
        TestEnvironment world;
        FakeWorkspace workspace;
        install(workspace, installed);
        AntigravityLauncher launcher(workspace, *world.defaults, false);

        launcher.openAntigravity();
        // Each branch also checks that the other list is empty, so launching a program and opening
        // the page together would fail.
        if (launched.isEmpty()) {
            QVERIFY(workspace.launched.isEmpty());
            QCOMPARE(workspace.opened,
                     QList<QUrl>{QUrl(QStringLiteral("https://antigravity.google/download"))});
        } else {
            // The flag is true when the user asks to open the program; keepRunning() expects false
            // for the start in the background. The extra parentheses keep the macro from splitting
            // its argument at the comma in the template's type.
            QCOMPARE(workspace.launched, (QList<QPair<QString, bool>>{{launched, true}}));
            QVERIFY(workspace.opened.isEmpty());
        }
    }

    void keepRunning_data() {
        // A QVariant gives the setting three states: on, off, and, when invalid, never written.
        QTest::addColumn<QVariant>("keep");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<bool>("freshInstall");
        QTest::addColumn<QString>("launched");
        const QStringList both{"app", "ide"};
        QTest::newRow("setting missing") << QVariant() << both << QStringList{} << false << "";
        QTest::newRow("setting off") << QVariant(false) << both << QStringList{} << false << "";
        QTest::newRow("on: started hidden, the first")
            << QVariant(true) << both << QStringList{} << false << kApp;
        QTest::newRow("on: only the IDE")
            << QVariant(true) << QStringList{"ide"} << QStringList{} << false << kIde;
        QTest::newRow("on: not installed")
            << QVariant(true) << QStringList{} << QStringList{} << false << "";
        // This path differs from kIde in its folder and matches only by its last part. One running
        // candidate is enough to prevent a launch, even though the app comes first in the list.
        QTest::newRow("the IDE runs")
            << QVariant(true) << both << QStringList{"/usr/share/antigravity-ide/antigravity-ide"}
            << false << "";
        QTest::newRow("running by its command only")
            << QVariant(true) << both << QStringList{"/bin/bash", "antigravity"} << false << "";
        QTest::newRow("another letter case is another program")
            << QVariant(true) << both << QStringList{"/opt/Antigravity/Antigravity"} << false
            << kApp;
        // Everything but the flag equals the row that launches kApp, so the flag alone must stop
        // the launch.
        QTest::newRow("fresh-install simulation")
            << QVariant(true) << both << QStringList{} << true << "";
    }

    void keepRunning() {
        QFETCH(QVariant, keep);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, running);
        QFETCH(bool, freshInstall);
        QFETCH(QString, launched);
        TestEnvironment world;
        // An invalid value must leave the key absent; toBool() would turn it into false and make
        // this the same case as the setting being off.
        if (keep.isValid()) {
            world.defaults->setBoolean(AntigravityLauncher::kKeepRunningKey, keep.toBool());
        }
        FakeWorkspace workspace;
        install(workspace, installed);
        workspace.running = running;
        AntigravityLauncher launcher(workspace, *world.defaults, freshInstall);

        launcher.keepAntigravityRunningIfWanted();
        const QList<QPair<QString, bool>> expected =
            launched.isEmpty() ? QList<QPair<QString, bool>>{}
                               : QList<QPair<QString, bool>>{{launched, false}};
        QCOMPARE(workspace.launched, expected);
        // Even with nothing installed, the background start must not open the download page.
        QVERIFY(workspace.opened.isEmpty());
    }

    // The candidates can be set; a value of another kind leaves the usual places.
    void configuredCandidates() {
        TestEnvironment world;
        FakeWorkspace workspace;
        // The candidate keeps its tilde as written in the setting, while the location found for it
        // is the full path.
        workspace.installed.insert(QStringLiteral("~/Apps/Antigravity.AppImage"),
                                   QStringLiteral("/home/u/Apps/Antigravity.AppImage"));
        // The app is installed too, so the first check shows that the configured list replaces the
        // usual places, and the last one has something to fall back to.
        install(workspace, {QStringLiteral("app")});
        AntigravityLauncher launcher(workspace, *world.defaults, false);

        // The launcher already exists when the setting is written, so this passes only if the
        // candidates are read at the time of the call.
        world.defaults->setStringList(AntigravityLauncher::kCandidatesKey,
                                      {QStringLiteral("~/Apps/Antigravity.AppImage")});
        QCOMPARE(launcher.installedLocation(),
                 std::optional<QString>(QStringLiteral("/home/u/Apps/Antigravity.AppImage")));
        workspace.running = {QStringLiteral("/home/u/Apps/Antigravity.AppImage")};
        QVERIFY(launcher.isRunning());

        world.defaults->setString(AntigravityLauncher::kCandidatesKey, QStringLiteral("x"));
        QCOMPARE(launcher.installedLocation(), std::optional<QString>(kApp));
    }

    void desktopEntryCommand_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("command");
        // A field code standing alone disappears; it does not leave an empty argument behind.
        QTest::newRow("plain") << QByteArray(
                                      "[Desktop Entry]\nName=A\nExec=/usr/bin/antigravity %F\n")
                               << QStringList{"/usr/bin/antigravity"};
        // Without the C++ escapes, the last argument reads "a \"b\"" in the entry. The outer
        // quotes hold it together across the space and the escaped ones remain, giving a "b".
        QTest::newRow("quoted, with escapes")
            << QByteArray("[Desktop Entry]\nExec=\"/opt/My Apps/ag\" --flag \"a \\\"b\\\"\" %U\n")
            << QStringList{"/opt/My Apps/ag", "--flag", "a \"b\""};
        // A code within an argument is removed and the rest kept, so --open=%u becomes --open=,
        // while %% becomes one percent sign.
        QTest::newRow("codes inside an argument, literal percent")
            << QByteArray("[Desktop Entry]\nExec=ag --open=%u --rate=50%% %i %c\n")
            << QStringList{"ag", "--open=", "--rate=50%"};
        // The \s turns into a space before the line is split, so ag\sx y gives three arguments,
        // not two.
        QTest::newRow("value escapes")
            << QByteArray("[Desktop Entry]\nExec=ag\\sx y\n") << QStringList{"ag", "x", "y"};
        // Both wrong lines stand before the right one, so taking the first line that starts with
        // Exec would fail.
        QTest::newRow("other groups and localized keys are not the command")
            << QByteArray(
                   "[Desktop Action new]\nExec=ag --new\n[Desktop Entry]\nExec[de]=nein\n"
                   "Exec=ag\n")
            << QStringList{"ag"};
        QTest::newRow("no command") << QByteArray("[Desktop Entry]\nName=A\n") << QStringList{};
    }

    void desktopEntryCommand() {
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, command);
        QCOMPARE(DesktopEntry::execCommand(contents), command);
    }

    // On the real desktop: entries are found in the user's application folder, or as paths
    // below the home folder; launching runs the entry's command.
    void linuxDesktop() {
        TestEnvironment world;
        // Points the system-wide search at a folder that this test never creates, so programs
        // installed on the machine cannot affect the lookups.
        qputenv("XDG_DATA_DIRS", (world.home() + QStringLiteral("/system-share")).toUtf8());
        XdgWorkspace workspace;
        const QString marker = world.home() + QStringLiteral("/launched");
        const QString script = world.home() + QStringLiteral("/bin/fake-antigravity");
        // The script writes its arguments to the marker file: that the file appears proves the
        // launch, and its contents show which arguments arrived.
        writeFile(script, "#!/bin/sh\necho \"$@\" > \"" + marker.toUtf8() + "\"\n", true);
        const QString entry = Paths::dataHome() + QStringLiteral("/applications/ag.desktop");
        writeFile(entry, "[Desktop Entry]\nType=Application\nExec=" + script.toUtf8() +
                             " --from-entry %U\n");

        QCOMPARE(workspace.locate(QStringLiteral("ag.desktop")), std::optional<QString>(entry));
        QCOMPARE(workspace.locate(QStringLiteral("missing.desktop")), std::nullopt);
        QCOMPARE(workspace.locate(QStringLiteral("~/bin/fake-antigravity")),
                 std::optional<QString>(script));
        // The file exists below the home folder, but a relative path without the tilde is not
        // looked up there.
        QCOMPARE(workspace.locate(QStringLiteral("bin/fake-antigravity")), std::nullopt);

        workspace.launch(entry, false);
        const auto written = [&marker] {
            QFile file(marker);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // The script runs in another process, so its output is polled for; until the marker can be
        // opened, written() gives an empty array. The text also shows that %U added no argument.
        QTRY_COMPARE(written(), QByteArray("--from-entry\n"));
        qunsetenv("XDG_DATA_DIRS");
    }

    // A running copy of a program named like a candidate counts as Antigravity running.
    void linuxRunningPrograms() {
        TestEnvironment world;
        XdgWorkspace workspace;
        // A copy of sleep gives a harmless program with a name of its own that stays alive long
        // enough to be found.
        const QString program = world.home() + QStringLiteral("/antigravity-ide-test");
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        // No such desktop entry is installed, so the match can rest only on the name without its
        // .desktop ending.
        world.defaults->setStringList(AntigravityLauncher::kCandidatesKey,
                                      {QStringLiteral("antigravity-ide-test.desktop")});
        AntigravityLauncher launcher(workspace, *world.defaults, false);
        // Checked before the start as well, so that the later true must come from this process.
        QVERIFY(!launcher.isRunning());

        QProcess process;
        process.start(program, {QStringLiteral("30")});
        QVERIFY(process.waitForStarted());
        QVERIFY(workspace.runningPrograms().contains(program));
        QVERIFY(launcher.isRunning());
        process.kill();
        process.waitForFinished();
    }
};

// Runs with a core application, so no display is needed, though there is still an event loop for
// the polling check.
QTEST_GUILESS_MAIN(AntigravityLauncherTest)
#include "tst_antigravitylauncher.moc"
