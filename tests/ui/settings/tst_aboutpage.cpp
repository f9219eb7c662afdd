/*
 * Runs a real Updater against a fake feed, workspace and relauncher, and checks what the updates
 * box, the check window and the about page make of it. World holds the fakes and the settings; a
 * test prepares them, calls start() for the updater and builds the widget on top. The updater is
 * declared after its World, so it is destroyed before the fakes it works with. canCheck() serves
 * as the signal that a running check has ended, and FakeWorkspace records the addresses that would
 * have been opened.
 */
#include "FakeRelauncher.h"
#include "FakeUpdateFeed.h"
#include "FakeWorkspace.h"
#include "TestEnvironment.h"
#include "model/ServiceAddresses.h"
#include "platform/Consent.h"
#include "platform/Paths.h"
#include "services/Updater.h"
#include "ui/settings/AboutPage.h"
#include "ui/settings/BrandMark.h"
#include "ui/settings/PrivacyPolicy.h"
#include "ui/settings/UpdateCheckDialog.h"
#include "ui/settings/UpdatesBox.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// A build without an AppImage against a fake feed; `feed` false leaves the build unconfigured.
struct World {
    explicit World(bool feedConfigured = true) {
        // Past the welcome: the updater checks in the background only then.
        t.defaults->setBoolean(Consent::kWelcomeDoneKey, true);
        // The feed address is written here so that it is in the settings before start() creates
        // the updater. Without it the updater still gets a key and a version, so the missing
        // address alone makes the build unconfigured.
        if (feedConfigured) {
            t.defaults->setString(
                ServiceAddresses::settingKey(ServiceAddresses::Service::updateFeed),
                feed.feedUrl().toString());
        }
    }
    std::unique_ptr<Updater> start() {
        // The key belongs to the feed's own signer, so what the feed signs is accepted. The
        // running build is version 1.0, number 100.
        return std::make_unique<Updater>(
            *t.env, workspace, relauncher,
            Updater::Setup{feed.signer.publicKeyBase64(), QStringLiteral("1.0"), 100, {}});
    }
    // 1.1 with number 101 is one above the running build's 100, so it counts as an update.
    void publishUpdate() {
        feed.publish({feed.item(QStringLiteral("1.1"), 101, QStringLiteral("new.AppImage"),
                                QByteArray("new build"))});
    }

    TestEnvironment t;
    FakeUpdateFeed feed;
    FakeWorkspace workspace;
    FakeRelauncher relauncher;
};

// Finds a descendant by type and object name at any depth. The assert stops a test on a renamed or
// missing widget, but it is compiled out where Qt's asserts are off, so the names must match the
// widgets' own.
template <typename T>
T* child(QWidget& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    Q_ASSERT(found);
    return found;
}

// With MW_GRABS set, pictures of what the tests show go to that folder.
void grab(QWidget& widget, const QString& name) {
    // The folder must exist already: save() does not create it.
    const QString folder = qEnvironmentVariable("MW_GRABS");
    if (!folder.isEmpty()) {
        widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

}  // namespace

class TestAboutPage : public QObject {
    Q_OBJECT

private slots:
    void updatesBoxStates_data() {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("checking");
        QTest::newRow("no update feed") << false << false << false;
        QTest::newRow("idle") << true << false << false;
        QTest::newRow("update found") << true << true << false;
        QTest::newRow("update found, check running") << true << true << true;
    }
    void updatesBoxStates() {
        QFETCH(bool, configured);
        QFETCH(bool, found);
        QFETCH(bool, checking);
        World w(configured);
        // Published before the updater starts, so its first background check already finds the
        // update.
        if (found) {
            w.publishUpdate();
        }
        auto updater = w.start();
        // Waits for that first check to end. Without a feed there is none to wait for, and the
        // condition holds at once.
        QTRY_VERIFY(!configured || updater->canCheck());
        if (checking) {
            // The feed is silenced first and the clock moved second: advancing by the check
            // interval starts the next background check, which then hangs and keeps canCheck()
            // false for the rest of the row.
            w.feed.server.on("GET", QStringLiteral("/feed.json"),
                             FakeHttpServer::Response::never());
            w.t.clock.advance(Updater::kCheckInterval);
            QVERIFY(!updater->canCheck());
        }
        // Built when the updater is already in the row's state, so the box must read that state on
        // creation and not rely on a later change.
        UpdatesBox box(*updater);
        box.show();
        grab(box, QStringLiteral("updates-box-") + QTest::currentDataTag());

        QCOMPARE(child<QLabel>(box, "updatesNote")->isVisible(), !configured);
        QCOMPARE(child<QLabel>(box, "updatesNote")->text(),
                 QString("Update checks are off: this build has no signed update feed."));
        // A running check disables the button just as a missing feed does, while the
        // automatic-check box below depends on the feed alone.
        QCOMPARE(child<QPushButton>(box, "checkForUpdates")->isEnabled(), configured && !checking);
        QCOMPARE(child<QCheckBox>(box, "autoCheck")->isEnabled(), configured);
        QCOMPARE(child<QLabel>(box, "updateVersion")->isVisible(), found);
        if (found) {
            QCOMPARE(child<QLabel>(box, "updateVersion")->text(), QString("Version 1.1 available"));
            // "Update Now" works while no check can start: the user joins the running one.
            QPushButton* updateNow = child<QPushButton>(box, "updateNow");
            QVERIFY(updateNow->isEnabled());
            // In the row with no check running the click starts one; in the other it takes over
            // the hanging one. Both must report `checking` straight away.
            updateNow->click();
            QCOMPARE(updater->checkState(), Updater::CheckState::checking);
        }

        child<QCheckBox>(box, "autoCheck")->click();
        // Automatic checks start out on. With a feed the click turns them off; without one the box
        // is disabled, click() does nothing and the setting stays on, hence `!configured`.
        QCOMPARE(updater->autoCheck(), !configured);
        if (checking) {
            // The silent server's check gives up before the world it talks to goes away.
            w.t.clock.advance(60);
            QTRY_VERIFY(updater->canCheck());
        }
    }

    // The visible check's window: progress, then the outcome with its buttons.
    void checkWindow_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Object names in the order the window holds its buttons. The last one is clicked at the
        // end, so for an update that is the download button.
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("up to date") << "none"
                                    << "You're up to date."
                                    << "Meterwick 1.0 is the newest version." << QStringList{"ok"};
        QTest::newRow("update") << "update"
                                << "Version 1.1 is available."
                                << "You have Meterwick 1.0."
                                << QStringList{"later", "openDownloadPage"};
        QTest::newRow("bad feed") << "unsigned"
                                  << "The update did not succeed."
                                  << "The update feed is not signed with Meterwick's key."
                                  << QStringList{"ok"};
    }
    void checkWindow() {
        QFETCH(QString, outcome);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QStringList, buttons);
        World w;
        auto updater = w.start();
        // The first background check must be over before the feed changes, so that the check
        // started below is the one that meets the new content.
        QTRY_VERIFY(updater->canCheck());
        if (outcome == "update") {
            w.publishUpdate();
        } else if (outcome == "unsigned") {
            // The body is valid JSON with an empty list; it is refused because it carries no
            // signature.
            w.feed.publishRaw("{\"items\": []}", {});
        }
        // The test does not call show(): the window has to follow the updater, hidden until a
        // visible check begins.
        UpdateCheckDialog dialog(*updater);
        QVERIFY(!dialog.isVisible());

        updater->checkForUpdates();
        // No event loop turn lies between the call and this line, so the window must open at once,
        // before the feed can answer.
        QVERIFY(dialog.isVisible());
        QCOMPARE(child<QLabel>(dialog, "title")->text(), QString("Checking for updates…"));
        QVERIFY(child<QPushButton>(dialog, "cancel")->isVisible());
        QTRY_VERIFY(updater->canCheck());
        grab(dialog, QStringLiteral("check-window-") + QTest::currentDataTag());

        QCOMPARE(child<QLabel>(dialog, "title")->text(), title);
        QCOMPARE(child<QLabel>(dialog, "message")->text(), message);
        QStringList shown;
        // findChildren() also returns hidden buttons, such as "cancel" once the check is over, so
        // the visible ones are picked out. Their order is compared too.
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->isVisible()) {
                shown.append(button->objectName());
            }
        }
        QCOMPARE(shown, buttons);

        child<QPushButton>(dialog, buttons.last())->click();
        QVERIFY(!dialog.isVisible());
        // Closing the window must also reset the updater's state, whichever outcome was shown.
        QCOMPARE(updater->checkState(), Updater::CheckState::none);
        // Only the download button opens a page; "ok" leaves the workspace untouched.
        QCOMPARE(w.workspace.opened.size(), outcome == "update" ? 1 : 0);
    }

    void aboutPageShowsVersionAndTools_data() {
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<QString>("line");
        QTest::newRow("no version in the build") << QString() << QString("Version –");
        QTest::newRow("version") << QString("2.4.1") << QString("Version 2.4.1");
    }
    void aboutPageShowsVersionAndTools() {
        QFETCH(QString, appVersion);
        QFETCH(QString, line);
        // This is state of the whole process, so it is set before the page reads it and cleared at
        // the end for the tests that follow. The updater's own "1.0" plays no part in this line.
        QCoreApplication::setApplicationVersion(appVersion);
        World w(false);
        auto updater = w.start();
        AboutPage page(*updater, w.workspace, *w.t.defaults);
        page.resize(560, 720);
        page.show();
        grab(page, QStringLiteral("about-page-") + QTest::currentDataTag());

        QCOMPARE(child<QLabel>(page, "version")->text(), line);
        QStringList icons;
        // The icons are recognised by name: "toolIcon-" has 9 characters, so mid(9) turns
        // "toolIcon-claude" into "claude". The comparison below fixes their order as well as their
        // presence.
        for (QWidget* widget : page.findChildren<QWidget*>()) {
            if (widget->objectName().startsWith(QStringLiteral("toolIcon-"))) {
                icons.append(widget->objectName().mid(9));
            }
        }
        QCOMPARE(icons, (QStringList{"claude", "codex", "gemini", "grok", "cursor"}));
        QVERIFY(page.findChild<UpdatesBox*>());
        // The promises share one object name, so they are told apart by position;
        // serverPromiseFollowsTheCloud() reads the first.
        QCOMPARE(page.findChildren<QLabel*>("promise").size(), 3);
        // The mark, its widget wider than the mark by its margin, sits centred in the column.
        const BrandMark* mark = page.findChild<BrandMark*>();
        QVERIFY(mark);
        // This size() is the mark's own, a single number without the margin, and not the widget's
        // QSize.
        QCOMPARE(mark->size(), 72.0);
        // One pixel of slack covers the rounding of a centre when widths are even or odd.
        QVERIFY(qAbs(mark->geometry().center().x() - page.rect().center().x()) <= 1);
        QCoreApplication::setApplicationVersion(QString());
    }

    // The first promise says where the numbers go: only a configured cloud database adds the
    // cloud copy.
    void serverPromiseFollowsTheCloud_data() {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("promise");
        QTest::newRow("no cloud database") << false << "No server — numbers stay on this computer.";
        QTest::newRow("cloud database")
            << true << "No server — numbers stay on this computer and your own cloud copy.";
    }
    void serverPromiseFollowsTheCloud() {
        QFETCH(bool, cloud);
        QFETCH(QString, promise);
        World w(false);
        // Both settings go in before the page is built, because the promise is read right after
        // construction, without showing the page.
        if (cloud) {
            w.t.defaults->setString("serviceAddress.cloudDatabase", "http://127.0.0.1:9");
            w.t.defaults->setString("cloudApiToken", "maker-key");
        }
        auto updater = w.start();
        AboutPage page(*updater, w.workspace, *w.t.defaults);
        QCOMPARE(page.findChildren<QLabel*>("promise").value(0)->text(), promise);
    }

    // Our website's page when one is configured, else the bundled page written to the cache
    // folder with its fixed contents, else nothing.
    void privacyPolicyLink_data() {
        QTest::addColumn<QString>("website");
        QTest::addColumn<bool>("bundled");
        // "cache" is a marker for the file in the cache folder, whose path is known only at run
        // time; other values are the address itself.
        QTest::addColumn<QString>("opened");
        // The bundled page is available here too, so the row shows that a configured website wins
        // over it. The address is the website's with /privacy added.
        QTest::newRow("website") << "https://meterwick.example" << true
                                 << "https://meterwick.example/privacy";
        QTest::newRow("bundled page") << QString() << true << "cache";
        QTest::newRow("neither") << QString() << false << QString();
    }
    void privacyPolicyLink() {
        QFETCH(QString, website);
        QFETCH(bool, bundled);
        QFETCH(QString, opened);
        World w(false);
        if (!website.isEmpty()) {
            w.t.defaults->setString(
                ServiceAddresses::settingKey(ServiceAddresses::Service::productWebsite), website);
        }
        const QString cached = Paths::cacheFolder() + QStringLiteral("/privacy.html");
        // Removes a copy left by an earlier run or row, which could otherwise pass for one written
        // now.
        QFile::remove(cached);
        // PrivacyPolicy is asked directly with a resource path that does not exist. It must return
        // no address and leave no file behind; the button is not tried in this row.
        if (!bundled) {
            QCOMPARE(PrivacyPolicy::address(ServiceAddresses(*w.t.defaults),
                                            QStringLiteral(":/no/such/page.html")),
                     std::nullopt);
            QVERIFY(!QFile::exists(cached));
            return;
        }
        auto updater = w.start();
        AboutPage page(*updater, w.workspace, *w.t.defaults);
        child<QPushButton>(page, "privacyPolicy")->click();
        QCOMPARE(w.workspace.opened.size(), 1);
        // The opened address has to be the cached file, and that file has to match the bundled
        // resource byte for byte.
        if (opened == "cache") {
            QCOMPARE(w.workspace.opened[0], QUrl::fromLocalFile(cached));
            QFile written(cached), resource(PrivacyPolicy::kBundledPage);
            QVERIFY(written.open(QIODevice::ReadOnly) && resource.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), resource.readAll());
        } else {
            QCOMPARE(w.workspace.opened[0], QUrl(opened));
        }
    }
};

// Creates the application object before the tests run, which the widgets and
// setApplicationVersion() rely on.
QTEST_MAIN(TestAboutPage)
#include "tst_aboutpage.moc"
