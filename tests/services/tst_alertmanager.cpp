#include "TestEnvironment.h"
#include "services/AlertManager.h"

#include <QtTest>

class TestAlertManager : public QObject {
    Q_OBJECT

private slots:
    void registersTheSwitchesWithoutOverridingAChoice() {
        TestEnvironment world;
        world.defaults->setBoolean("alertSound", false);
        AlertManager alerts(*world.defaults);
        alerts.registerDefaults();
        for (const char* key : {"alertAt80", "alertAt90", "alertOnReset", "alertResetSoon"}) {
            QCOMPARE(world.defaults->boolean(QString::fromLatin1(key)), true);
        }
        QCOMPARE(world.defaults->boolean("alertSound"), false);
    }

    void remembersADeniedPermission() {
        TestEnvironment world;
        AlertManager alerts(*world.defaults);
        QVERIFY(!alerts.permissionDenied());
        alerts.applyAuthorization(false);
        QVERIFY(alerts.permissionDenied());
        alerts.applyAuthorization(true);
        QVERIFY(!alerts.permissionDenied());
    }
};

QTEST_GUILESS_MAIN(TestAlertManager)
#include "tst_alertmanager.moc"
