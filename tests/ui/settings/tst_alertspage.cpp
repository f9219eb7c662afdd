#include "FakeNotifier.h"
#include "FakeWorkspace.h"
#include "StoreTestKit.h"
#include "services/AlertManager.h"
#include "ui/settings/AlertsPage.h"
#include "ui/settings/LevelStepper.h"
#include "ui/settings/SettingsSwitch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The Alerts page over a store of fakes, recording evaluations; a real alert manager answers
// the permission question from a fake notification server.
struct Harness {
    explicit Harness(bool serverRuns = true) : store(kit.open()) {
        QTRY_VERIFY(!store.refreshing());
        notifier.serverRuns = serverRuns;
    }
    AlertsPage& open() {
        page = std::make_unique<AlertsPage>(
            store, AlertsPage::Services{&kit.fakes.alerts, &manager, &workspace});
        kit.fakes.alerts.evaluated.clear();
        page->show();
        return *page;
    }
    int evaluations() const { return int(kit.fakes.alerts.evaluated.size()); }
    Defaults& defaults() { return kit.defaults(); }

    StoreTestKit kit;
    UsageStore& store;
    FakeNotifier notifier;
    AlertManager manager{kit.defaults(), kit.world.clock, notifier};
    FakeWorkspace workspace;
    std::unique_ptr<AlertsPage> page;
};

QString shown(LevelStepper* stepper) {
    return stepper->text();
}

}  // namespace

class TestAlertsPage : public QObject {
    Q_OBJECT

private slots:
    // Nothing stored: 80 and 90 in the steppers and in the switches' words, every switch on,
    // and nothing written by showing.
    void defaults() {
        Harness h;
        AlertsPage& page = h.open();
        QCOMPARE(shown(page.warnStepper()), QStringLiteral("80%"));
        QCOMPARE(shown(page.criticalStepper()), QStringLiteral("90%"));
        QCOMPARE(page.warnLabel()->text(), QStringLiteral("Warn at 80%"));
        QCOMPARE(page.criticalLabel()->text(), QStringLiteral("Warn at 90% — almost at limit"));
        for (const char* key :
             {"alertAt80", "alertAt90", "alertOnReset", "alertResetSoon", "alertSound"}) {
            QVERIFY2(page.toggle(key)->isChecked(), key);
        }
        QVERIFY(!h.defaults().contains("alertWarnLevel"));
        QVERIFY(!h.defaults().contains("alertCriticalLevel"));
        QCOMPARE(h.evaluations(), 0);
    }

    // Stepping one level onto or past the other pushes the other 5 points away, within its
    // bounds; each change sends the store's change and evaluates, the pushed level's own once
    // more.
    void coupling_data() {
        QTest::addColumn<double>("warn");
        QTest::addColumn<double>("critical");
        QTest::addColumn<bool>("stepWarn");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("expectedWarn");
        QTest::addColumn<double>("expectedCritical");
        QTest::addColumn<int>("evaluations");
        QTest::newRow("warning onto critical") << 80.0 << 90.0 << true << 90.0 << 90.0 << 95.0 << 2;
        QTest::newRow("warning 95 caps critical at 99")
            << 90.0 << 95.0 << true << 95.0 << 95.0 << 99.0 << 2;
        QTest::newRow("critical onto warning")
            << 80.0 << 81.0 << false << 80.0 << 75.0 << 80.0 << 2;
        QTest::newRow("critical 50 on warning 50")
            << 50.0 << 55.0 << false << 50.0 << 45.0 << 50.0 << 2;
        QTest::newRow("apart, warning moves alone")
            << 70.0 << 90.0 << true << 75.0 << 75.0 << 90.0 << 1;
        QTest::newRow("apart, critical moves alone")
            << 70.0 << 90.0 << false << 85.0 << 70.0 << 85.0 << 1;
    }
    void coupling() {
        QFETCH(double, warn);
        QFETCH(double, critical);
        QFETCH(bool, stepWarn);
        QFETCH(double, to);
        QFETCH(double, expectedWarn);
        QFETCH(double, expectedCritical);
        QFETCH(int, evaluations);
        Harness h;
        h.defaults().setNumber("alertWarnLevel", warn);
        h.defaults().setNumber("alertCriticalLevel", critical);
        AlertsPage& page = h.open();
        QSignalSpy changed(&h.store, &UsageStore::changed);
        (stepWarn ? page.warnStepper() : page.criticalStepper())->setValue(to);
        QCOMPARE(h.defaults().number("alertWarnLevel"), expectedWarn);
        QCOMPARE(h.defaults().number("alertCriticalLevel"), expectedCritical);
        QCOMPARE(h.evaluations(), evaluations);
        QCOMPARE(changed.count(), evaluations);
        QCOMPARE(page.warnLabel()->text(), QStringLiteral("Warn at %1%").arg(qint64(expectedWarn)));
        QCOMPARE(shown(page.criticalStepper()),
                 QStringLiteral("%1%").arg(qint64(expectedCritical)));
    }

    // A fraction is shown truncated; a level out of its range is shown as the default and left
    // as stored until the user changes it.
    void storedLevelsAsShown() {
        Harness h;
        h.defaults().setNumber("alertWarnLevel", 82.7);
        h.defaults().setNumber("alertCriticalLevel", 250);
        AlertsPage& page = h.open();
        QCOMPARE(shown(page.warnStepper()), QStringLiteral("82%"));
        QCOMPARE(page.warnLabel()->text(), QStringLiteral("Warn at 82%"));
        QCOMPARE(shown(page.criticalStepper()), QStringLiteral("90%"));
        QCOMPARE(h.defaults().number("alertWarnLevel"), 82.7);
        QCOMPARE(h.defaults().number("alertCriticalLevel"), 250.0);
        QCOMPARE(AlertsPage::shownLevel(std::numeric_limits<double>::quiet_NaN(), 30, 95, 80),
                 80.0);
        QCOMPARE(AlertsPage::shownLevel(std::numeric_limits<double>::infinity(), 50, 99, 90), 90.0);
    }

    // The warning shows while no notification server runs, asked each time the page shows.
    void permissionSection() {
        Harness h(false);
        AlertsPage& page = h.open();
        QTRY_VERIFY(page.permissionSection()->isVisible());
        page.hide();
        h.notifier.serverRuns = true;
        page.show();
        QTRY_VERIFY(!page.permissionSection()->isVisible());
    }

    // Reset-soon notices depend on their switch, so it re-evaluates; the others only write.
    void switchesWriteAndResetSoonEvaluates_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("evaluations");
        QTest::newRow("resets in 30 minutes") << "alertResetSoon" << 1;
        QTest::newRow("tell me when a limit resets") << "alertOnReset" << 0;
        QTest::newRow("warn") << "alertAt80" << 0;
        QTest::newRow("sound") << "alertSound" << 0;
    }
    void switchesWriteAndResetSoonEvaluates() {
        QFETCH(QString, key);
        QFETCH(int, evaluations);
        Harness h;
        AlertsPage& page = h.open();
        QTest::mouseClick(page.toggle(key), Qt::LeftButton);
        QCOMPARE(h.defaults().boolean(key), false);
        QCOMPARE(h.evaluations(), evaluations);
    }

    // The desktop's notification settings are offered only where a known program is installed.
    void notificationSettingsButton() {
        Harness h;
        {
            AlertsPage& page = h.open();
            QVERIFY(!page.settingsButton()->isVisible());
        }
        h.workspace.installed.insert("gnome-control-center.desktop",
                                     "/usr/bin/gnome-control-center");
        AlertsPage& page = h.open();
        QVERIFY(page.settingsButton()->isVisible());
        QTest::mouseClick(page.settingsButton(), Qt::LeftButton);
        QCOMPARE(h.workspace.launched.size(), 1);
        QCOMPARE(h.workspace.launched[0].first, QStringLiteral("/usr/bin/gnome-control-center"));
    }
};

QTEST_MAIN(TestAlertsPage)
#include "tst_alertspage.moc"
