#include "FakeGlobalShortcut.h"
#include "FakeKeyLayout.h"
#include "FakeLoginItem.h"
#include "FakeRelauncher.h"
#include "FullFolder.h"
#include "ReadOnlyMount.h"
#include "StoreTestKit.h"
#include "platform/AppSignals.h"
#include "platform/Defaults.h"
#include "platform/linux/AutostartLoginItem.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsTransfer.h"
#include "ui/settings/ShortcutRecorder.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

struct Harness {
    Harness() : store(kit.open()) {
        QTRY_VERIFY(!store.refreshing());
        SettingsTransfer::catchAlerts([this](const QString& text) { alerts.append(text); });
    }
    ~Harness() { SettingsTransfer::catchAlerts({}); }
    GeneralPage& open() {
        page = std::make_unique<GeneralPage>(
            store, GeneralPage::Services{realLoginItem ? realLoginItem : &loginItem, appSignals,
                                         &relauncher, [this] { ++welcomes; }, [this] { ++quits; },
                                         &desktop, keyLayout,
                                         [this] {
                                             return tray;
                                         }});
        page->show();
        return *page;
    }
    template <typename T>
    T* find(const QString& name) {
        T* found = page->findChild<T*>(name);
        Q_ASSERT(found);
        return found;
    }

    StoreTestKit kit;
    UsageStore& store;
    FakeLoginItem loginItem;
    // Set: the page changes this one instead.
    LoginItem* realLoginItem = nullptr;
    AppSignals appSignals;
    FakeRelauncher relauncher;
    FakeGlobalShortcut desktop;
    const KeyLayout* keyLayout = nullptr;
    bool tray = true;
    QStringList alerts;
    int welcomes = 0;
    int quits = 0;
    std::unique_ptr<GeneralPage> page;
};

// The bytes of the file at `path`; nothing where none can be read (none there, or a folder).
QByteArray fileAt(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestGeneralPage : public QObject {
    Q_OBJECT

private slots:
    // A failed change shows the system's text and puts the switch back. A failed registration
    // is undone (a removal), and neither that step's success nor its failure changes the text:
    // it says why the user's change failed. A failed removal leaves the entry as it was, so
    // nothing is written again. A later success clears the text. The switch is read from the
    // login item once.
    void loginItem_data() {
        QTest::addColumn<bool>("enabledBefore");
        QTest::addColumn<QString>("failing");  // "register", "unregister" or "both"
        QTest::addColumn<bool>("undone");      // the opposite change follows
        QTest::newRow("registering fails") << false << "register" << true;
        QTest::newRow("unregistering fails") << true << "unregister" << false;
        QTest::newRow("both fail") << false << "both" << true;
    }
    void loginItem() {
        QFETCH(bool, enabledBefore);
        QFETCH(QString, failing);
        QFETCH(bool, undone);
        const QString registering = QStringLiteral("Autostart folder is read-only (writing)");
        const QString unregistering = QStringLiteral("Autostart folder is read-only (removing)");
        Harness h;
        h.loginItem.enabled = enabledBefore;
        if (failing != "unregister") {
            h.loginItem.registerFailure = registering;
        }
        if (failing != "register") {
            h.loginItem.unregisterFailure = unregistering;
        }
        GeneralPage& page = h.open();
        QCOMPARE(page.loginSwitch()->isChecked(), enabledBefore);
        QTest::mouseClick(page.loginSwitch(), Qt::LeftButton);
        QCOMPARE(page.loginError()->text(), enabledBefore ? unregistering : registering);
        QVERIFY(page.loginError()->isVisible());
        QCOMPARE(page.loginError()->textFormat(), Qt::PlainText);
        QCOMPARE(page.loginSwitch()->isChecked(), enabledBefore);
        QCOMPARE(h.loginItem.enabled, enabledBefore);
        QCOMPARE(h.loginItem.registerCalls, enabledBefore && !undone ? 0 : 1);
        QCOMPARE(h.loginItem.unregisterCalls, !enabledBefore && !undone ? 0 : 1);
        QCOMPARE(h.open().loginError()->text(), enabledBefore ? unregistering : registering);

        GeneralPage& again = h.open();
        h.loginItem.registerFailure.reset();
        h.loginItem.unregisterFailure.reset();
        QTest::mouseClick(again.loginSwitch(), Qt::LeftButton);
        QCOMPARE(again.loginSwitch()->isChecked(), !enabledBefore);
        QCOMPARE(h.loginItem.enabled, !enabledBefore);
        QVERIFY(!again.loginError()->isVisible());

        // Changed behind the page's back: shown as it was until the page is built again.
        h.loginItem.enabled = enabledBefore;
        QCOMPARE(again.loginSwitch()->isChecked(), !enabledBefore);
        QCOMPARE(h.open().loginSwitch()->isChecked(), enabledBefore);
    }

    // What stands in the way in a real autostart folder: the switch goes back to what holds,
    // the text says why the change failed, and that reason is kept for the next build of the
    // page too. Putting the switch back changes nothing else: the entry stays as it was.
    void loginFailureKeepsItsReason_data() {
        QTest::addColumn<bool>("registered");  // an entry of ours is there, the switch on
        QTest::addColumn<QString>("said");     // %1 the entry, %2 the autostart folder
        QTest::newRow("a folder in the entry's place")
            << false
            << "Meterwick can't open at login: it needs to write the file %1, but a folder of "
               "that name is in the way. Move or rename that folder, then try again.";
        QTest::newRow("a folder that refuses the removal")
            << true
            << "Meterwick will still open at login: it couldn't remove the file %1 (Read-only "
               "file system). Check that you may change the folder %2, then try again.";
    }
    void loginFailureKeepsItsReason() {
        QFETCH(bool, registered);
        QFETCH(QString, said);
        QTemporaryDir config;
        const QString folder = config.filePath("autostart");
        QVERIFY(QDir().mkpath(folder));
        AutostartLoginItem item(folder, "/usr/bin/meterwick");
        ReadOnlyMount mount;
        if (registered) {
            // An entry of ours there first, then the folder can no longer be changed.
            if (const char* reason = mount.mountOn(folder)) {
                QSKIP(reason);
            }
            QCOMPARE(item.registerItem(), std::optional<QString>());
            QVERIFY(mount.makeReadOnly());
        } else {
            QVERIFY(QDir().mkpath(item.path() + "/inside"));
        }
        const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);
        const QByteArray entry = fileAt(item.path());
        Harness h;
        h.realLoginItem = &item;
        GeneralPage& page = h.open();
        QCOMPARE(page.loginSwitch()->isChecked(), registered);
        QTest::mouseClick(page.loginSwitch(), Qt::LeftButton);
        const QString reason = said.replace("%1", item.path()).replace("%2", folder);
        QCOMPARE(page.loginError()->text(), reason);
        QCOMPARE(page.loginSwitch()->isChecked(), registered);
        QCOMPARE(item.isEnabled(), registered);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden), names);
        QCOMPARE(fileAt(item.path()), entry);
        QCOMPARE(h.open().loginError()->text(), reason);
        QCOMPARE(h.page->loginSwitch()->isChecked(), registered);
    }

    // A change that failed in the welcome shows under the switch whenever the page is built,
    // until a change works or the login item is as the user wanted it.
    void failureFromTheWelcomeStays() {
        const QString text = QStringLiteral("Meterwick can't open at login: it needs the folder");
        Harness h;
        h.loginItem.setLastFailure(LoginItem::Failure{true, text});
        for (int build = 0; build < 2; ++build) {
            GeneralPage& page = h.open();
            QVERIFY(page.loginError()->isVisible());
            QCOMPARE(page.loginError()->text(), text);
            QVERIFY(!page.loginSwitch()->isChecked());
        }
        h.loginItem.enabled = true;  // made to work elsewhere
        QVERIFY(!h.open().loginError()->isVisible());
        h.loginItem.enabled = false;

        GeneralPage& page = h.open();
        h.loginItem.registerFailure = QStringLiteral("Still failing");
        QTest::mouseClick(page.loginSwitch(), Qt::LeftButton);
        QCOMPARE(page.loginError()->text(), QStringLiteral("Still failing"));
        QCOMPARE(h.open().loginError()->text(), QStringLiteral("Still failing"));
        h.loginItem.registerFailure.reset();
        QTest::mouseClick(h.page->loginSwitch(), Qt::LeftButton);
        QVERIFY(!h.page->loginError()->isVisible());
        h.loginItem.enabled = false;  // switched off elsewhere: nothing failed
        QVERIFY(!h.open().loginError()->isVisible());
    }

    // The shortcut is named by the user's layout: on a German one the key a US keyboard calls
    // Y types Z.
    void shortcutNamedByTheLayout() {
        Harness h;
        h.kit.defaults().setInteger("hotKeyCode", 16);  // the Y key of a US keyboard
        h.kit.defaults().setInteger("hotKeyMods", Shortcut::command | Shortcut::option);
        const FakeKeyLayout german;
        h.keyLayout = &german;
        QCOMPARE(h.open().recorder()->recordButton()->text(), QStringLiteral("Ctrl+Alt+Z"));
    }

    // A switch of the layout while the page is open names the key anew, in the recorder and in
    // what is said of a refusal.
    void layoutSwitchRenamesTheShortcut() {
        Harness h;
        FakeKeyLayout layout;
        layout.german = false;
        h.keyLayout = &layout;
        const Shortcut saved{16, Shortcut::command | Shortcut::option};  // US Y
        Shortcut::save(h.kit.defaults(), h.appSignals, saved);
        GeneralPage& page = h.open();
        h.desktop.answer = GlobalShortcut::Refusal::taken;
        h.desktop.bind(saved.chord(&layout));
        QCOMPARE(page.recorder()->recordButton()->text(), QStringLiteral("Ctrl+Alt+Y"));
        QCOMPARE(page.shortcutRefused()->text(),
                 QStringLiteral("Another program already uses Ctrl+Alt+Y."));
        layout.german = true;
        emit h.appSignals.keyLayoutChanged();
        QCOMPARE(page.recorder()->recordButton()->text(), QStringLiteral("Ctrl+Alt+Z"));
        QCOMPARE(page.shortcutRefused()->text(),
                 QStringLiteral("Another program already uses Ctrl+Alt+Z."));
    }

    // A shortcut the desktop refuses is said under the recorder, named as the recorder names
    // it, while the refusal lasts; a turned-off shortcut has nothing to be refused.
    void saysWhenTheShortcutIsRefused_data() {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("text");
        QTest::newRow("held by another program") << int(GlobalShortcut::Refusal::taken) << false
                                                 << "Another program already uses Ctrl+Alt+Y.";
        QTest::newRow("held, named by the layout") << int(GlobalShortcut::Refusal::taken) << true
                                                   << "Another program already uses Ctrl+Alt+Z.";
        QTest::newRow("not allowed") << int(GlobalShortcut::Refusal::notAllowed) << false
                                     << "The desktop didn't allow this shortcut.";
    }
    void saysWhenTheShortcutIsRefused() {
        QFETCH(int, refusal);
        QFETCH(bool, german);
        QFETCH(QString, text);
        Harness h;
        const FakeKeyLayout layout;
        h.keyLayout = german ? &layout : nullptr;
        GeneralPage& page = h.open();
        QVERIFY(!page.shortcutRefused()->isVisibleTo(&page));
        h.desktop.answer = GlobalShortcut::Refusal(refusal);
        // The hot key binds what the recorder saved.
        const Shortcut saved{16, Shortcut::command | Shortcut::option};
        Shortcut::save(h.kit.defaults(), h.appSignals, saved);
        h.desktop.bind(saved.chord());
        QVERIFY(page.shortcutRefused()->isVisibleTo(&page));
        QCOMPARE(page.shortcutRefused()->text(), text);
        QCOMPARE(page.shortcutRefused()->textFormat(), Qt::PlainText);
        QVERIFY(h.open().shortcutRefused()->isVisibleTo(h.page.get()));

        Shortcut::save(h.kit.defaults(), h.appSignals, std::nullopt);
        QVERIFY(!h.page->shortcutRefused()->isVisibleTo(h.page.get()));
        h.desktop.answer = GlobalShortcut::Refusal::none;
        Shortcut::save(h.kit.defaults(), h.appSignals, Shortcut{});
        h.desktop.bind(Shortcut{}.chord());
        QVERIFY(!h.page->shortcutRefused()->isVisibleTo(h.page.get()));
    }

    // Where the desktop offers no global shortcut, the section says so under its card, and
    // sends the user to the tray, or where there is none to a second start; while that is being
    // found out nothing is said.
    void saysWhenTheDesktopOffersNoShortcut_data() {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("instead");
        QTest::newRow("a tray") << true << QStringLiteral("from the tray");
        QTest::newRow("no tray") << false << QStringLiteral("Start Meterwick again");
    }
    void saysWhenTheDesktopOffersNoShortcut() {
        QFETCH(bool, tray);
        QFETCH(QString, instead);
        Harness h;
        h.tray = tray;
        h.desktop.availability = std::nullopt;
        GeneralPage& page = h.open();
        QVERIFY(!page.shortcutUnavailable()->isVisibleTo(&page));
        h.desktop.setAvailable(false);
        QVERIFY(page.shortcutUnavailable()->isVisibleTo(&page));
        const QString footer = page.shortcutUnavailable()->text();
        QVERIFY(footer.contains("global shortcut"));
        QVERIFY2(footer.contains(instead), qPrintable(footer));
        QCOMPARE(footer.contains("tray"), tray);
        QCOMPARE(page.shortcutUnavailable()->textFormat(), Qt::PlainText);
        h.desktop.setAvailable(true);
        QVERIFY(!page.shortcutUnavailable()->isVisibleTo(&page));
        h.desktop.setAvailable(false);
        QVERIFY(h.open().shortcutUnavailable()->isVisibleTo(h.page.get()));
    }

    void refreshSpeedAndLastButtons() {
        Harness h;
        GeneralPage& page = h.open();
        QCOMPARE(page.refreshPicker()->currentText(), QStringLiteral("Fast (every minute)"));
        page.refreshPicker()->setCurrentIndex(2);
        emit page.refreshPicker()->activated(2);
        QCOMPARE(page.refreshPicker()->currentText(),
                 QStringLiteral("Battery saver (every 15 minutes)"));
        QCOMPARE(h.store.refreshSpeed(), RefreshSpeed::saver);
        QCOMPARE(h.kit.defaults().integer("refreshSpeed"), 900);

        QTest::mouseClick(h.find<QPushButton>("showWelcome"), Qt::LeftButton);
        QTest::mouseClick(h.find<QPushButton>("quit"), Qt::LeftButton);
        QCOMPARE(h.welcomes, 1);
        QCOMPARE(h.quits, 1);
        QVERIFY(!page.findChild<QPushButton*>("openDesktopSettings"));
    }

    // Export, then import of what was exported: the restart is asked for once the values are
    // stored; a refused file and a cancelled dialog change nothing and restart nothing.
    void exportAndImport() {
        Harness h;
        QTemporaryDir dir;
        const QString path = dir.filePath("Meterwick Settings.meterwick-settings");
        h.kit.defaults().setInteger("refreshSpeed", 300);
        GeneralPage& page = h.open();
        SettingsTransfer::answerNextFileDialog(path);
        QTest::mouseClick(h.find<QPushButton>("exportSettings"), Qt::LeftButton);
        QVERIFY(QFile::exists(path));
        QVERIFY(h.alerts.isEmpty());

        h.kit.defaults().setInteger("refreshSpeed", 60);
        SettingsTransfer::answerNextFileDialog({});
        QTest::mouseClick(h.find<QPushButton>("importSettings"), Qt::LeftButton);
        QCOMPARE(h.relauncher.restarts, 0);
        QCOMPARE(h.kit.defaults().integer("refreshSpeed"), 60);

        SettingsTransfer::answerNextFileDialog(path);
        QTest::mouseClick(h.find<QPushButton>("importSettings"), Qt::LeftButton);
        QTRY_COMPARE(h.kit.defaults().integer("refreshSpeed"), 300);
        // This very program, as it was started.
        QCOMPARE(h.relauncher.restarts, 1);
        QVERIFY(h.relauncher.requests.isEmpty());
        QVERIFY(h.alerts.isEmpty());

        QFile text(dir.filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("refreshSpeed = 900\n");
        text.close();
        SettingsTransfer::answerNextFileDialog(text.fileName());
        page.transfer().importSettings();
        QTRY_COMPARE(h.alerts, QStringList{"That file isn't a Meterwick settings file."});
        QCOMPARE(h.relauncher.restarts, 1);
        QCOMPARE(h.kit.defaults().integer("refreshSpeed"), 300);
    }

    // Both file dialogs offer our settings files by their own extension, and every file, and
    // speak of no other system's file types.
    void fileDialogsOfferSettingsFiles_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("export") << "exportSettings";
        QTest::newRow("import") << "importSettings";
    }
    void fileDialogsOfferSettingsFiles() {
        QFETCH(QString, button);
        Harness h;
        h.open();
        QStringList offered;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                offered = dialog->nameFilters();
                dialog->reject();
            }
        });
        look.start(10);
        QTest::mouseClick(h.find<QPushButton>(button), Qt::LeftButton);
        QTRY_VERIFY(!offered.isEmpty());
        look.stop();
        QCOMPARE(offered, (QStringList{QStringLiteral("Settings files (*.meterwick-settings)"),
                                       QStringLiteral("All files (*)")}));
        QVERIFY(h.alerts.isEmpty());
    }

    // An import that cannot be stored (a full disk) restarts nothing: the alert says why and
    // the running settings stay.
    void importOnAFullDiskKeepsTheRunningSettings() {
        Harness h;
        QTemporaryDir dir;
        const QString path = dir.filePath("Meterwick Settings.meterwick-settings");
        h.kit.defaults().setInteger("refreshSpeed", 300);
        GeneralPage& page = h.open();
        SettingsTransfer::answerNextFileDialog(path);
        page.transfer().exportSettings();
        QVERIFY(QFile::exists(path));
        h.kit.defaults().setInteger("refreshSpeed", 60);
        h.kit.defaults().flush();

        FullFolder disk(Disk::sizeLimit);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not write .*"));
        disk.fill();
        SettingsTransfer::answerNextFileDialog(path);
        page.transfer().importSettings();
        QTRY_COMPARE(h.alerts.size(), 1);
        disk.release();

        QVERIFY2(h.alerts[0].startsWith("Couldn't import the settings.\n"),
                 qPrintable(h.alerts[0]));
        QVERIFY(h.alerts[0].size() > QStringLiteral("Couldn't import the settings.\n").size());
        QCOMPARE(h.relauncher.restarts, 0);
        QCOMPARE(h.kit.defaults().integer("refreshSpeed"), 60);
        h.kit.defaults().flush();
        QCOMPARE(Defaults(h.kit.defaults().filePath()).integer("refreshSpeed"), 60);
    }

    // What is not a regular file is refused without being opened, and a file too large to be
    // ours without being read in full: the application goes on meanwhile.
    void importOfWhatIsNoSettingsFileNeverHangs_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("endless device") << "device";
        QTest::newRow("over 1 MiB") << "large";
    }
    void importOfWhatIsNoSettingsFileNeverHangs() {
        QFETCH(QString, kind);
        Harness h;
        QTemporaryDir dir;
        QString path = dir.filePath("settings");
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "folder") {
            path = dir.path();
        } else if (kind == "device") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                "<?xml version=\"1.0\"?><plist><dict><key>app</key>"
                "<string>Meterwick</string><key>pad</key><string>");
            file.write(QByteArray(2 * 1024 * 1024, 'x'));
            file.write("</string></dict></plist>");
        }
        h.kit.defaults().setInteger("refreshSpeed", 300);
        GeneralPage& page = h.open();
        SettingsTransfer::answerNextFileDialog(path);
        page.transfer().importSettings();
        QTRY_COMPARE(h.alerts, QStringList{"That file isn't a Meterwick settings file."});
        QCOMPARE(h.kit.defaults().integer("refreshSpeed"), 300);
        QCOMPARE(h.relauncher.restarts, 0);
    }

    // A name chosen without an extension gets ours, so that the import dialog lists the file.
    void exportGetsItsExtension() {
        Harness h;
        QTemporaryDir dir;
        GeneralPage& page = h.open();
        SettingsTransfer::answerNextFileDialog(dir.filePath("Backup"));
        page.transfer().exportSettings();
        QVERIFY(h.alerts.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Backup.meterwick-settings"});
    }

    // A write that fails says so, with the reason, and leaves the earlier file as it was.
    void exportFailureIsReported() {
        Harness h;
        QTemporaryDir parent;
        // A folder cannot be written over.
        const QString folder = parent.filePath("Taken.meterwick-settings");
        QVERIFY(QDir().mkdir(folder));
        GeneralPage& page = h.open();
        SettingsTransfer::answerNextFileDialog(folder);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not write .*Taken"));
        page.transfer().exportSettings();
        QCOMPARE(h.alerts.size(), 1);
        QVERIFY2(h.alerts[0].startsWith("Couldn't save the settings file.\n"),
                 qPrintable(h.alerts[0]));
        QVERIFY(h.alerts[0].size() > QStringLiteral("Couldn't save the settings file.\n").size());
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(
            QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"Taken.meterwick-settings"});
    }

    // The recorder row is the live recorder. No desktop here has widgets of ours, so the page
    // has no widgets section and no button that opens the desktop's settings for them.
    void shortcutRowAndNoWidgetsSection() {
        Harness h;
        GeneralPage& page = h.open();
        QCOMPARE(page.recorder()->recordButton()->text(), QStringLiteral("Ctrl+Alt+U"));
        QVERIFY(!page.findChild<QPushButton*>("openDesktopSettings"));
        for (const QLabel* label : page.findChildren<QLabel*>()) {
            QVERIFY2(!label->text().contains(QStringLiteral("widget"), Qt::CaseInsensitive),
                     qPrintable(label->text()));
        }
    }

    // A screen reader hears what the keys do, then the keys, as the button shows them.
    void recorderSaysWhatItsKeysDo() {
        Harness h;
        GeneralPage& page = h.open();
        QPushButton* record = page.recorder()->recordButton();
        const auto heard = [record] {
            return QAccessible::queryAccessibleInterface(record)->text(QAccessible::Name);
        };
        QCOMPARE(heard(), QStringLiteral("Open the panel from anywhere: Ctrl+Alt+U"));
        page.recorder()->turnOff();
        QCOMPARE(heard(), QStringLiteral("Open the panel from anywhere: Not set"));
    }
};

QTEST_MAIN(TestGeneralPage)
#include "tst_generalpage.moc"
