#include "FakeGnomeShell.h"
#include "platform/linux/ShellOverviewWatch.h"

#include <QDBusConnection>
#include <QList>
#include <QtTest>

// GNOME Shell's overview as the application hears of it, from a fake shell on a private bus.
class TestShellOverviewWatch : public QObject {
    Q_OBJECT

private slots:
    // Only the shell's own announcement of its overview counts: not another program's from the
    // same path (to everyone, or straight to us), nor another property or interface. Each row
    // ends with the shell announcing its overview closed, which comes after the row's own
    // announcement: once that is heard, everything the row sent has been.
    void hearsOnlyTheShell_data() {
        QTest::addColumn<bool>("fromOwner");
        QTest::addColumn<bool>("toUsAlone");
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QList<bool>>("heard");
        const QString shell = ShellOverviewWatch::kInterface;
        const QString overview = ShellOverviewWatch::kProperty;
        QTest::newRow("the shell opens its overview")
            << true << false << shell << overview << QVariant(true) << QList<bool>{true, false};
        QTest::newRow("the shell closes it")
            << true << false << shell << overview << QVariant(false) << QList<bool>{false, false};
        QTest::newRow("another program, to everyone")
            << false << false << shell << overview << QVariant(true) << QList<bool>{false};
        QTest::newRow("another program, to us alone")
            << false << true << shell << overview << QVariant(true) << QList<bool>{false};
        QTest::newRow("the shell, another property")
            << true << false << shell << QStringLiteral("Mode") << QVariant(QStringLiteral("user"))
            << QList<bool>{false};
        QTest::newRow("the shell, another interface")
            << true << false << QStringLiteral("org.gnome.Shell.Extensions") << overview
            << QVariant(true) << QList<bool>{false};
        QTest::newRow("the shell, not a truth value")
            << true << false << shell << overview << QVariant(1) << QList<bool>{false};
    }
    void hearsOnlyTheShell() {
        QFETCH(bool, fromOwner);
        QFETCH(bool, toUsAlone);
        QFETCH(QString, interface);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QList<bool>, heard);
        FakeGnomeShell shell;
        FakeGnomeShell other(false);
        QVERIFY(shell.ready() && other.ready());
        const QDBusConnection bus = QDBusConnection::sessionBus();
        ShellOverviewWatch watch(bus);
        QList<bool> told;
        connect(&watch, &ShellOverviewWatch::overviewActiveChanged, this,
                [&told](bool active) { told.append(active); });

        (fromOwner ? shell : other)
            .announce({{property, value}}, interface, toUsAlone ? bus.baseService() : QString());
        shell.setOverviewActive(false);
        QTRY_VERIFY(told.size() >= heard.size() && told.constLast() == false);
        QCOMPARE(told, heard);
    }
};

QTEST_MAIN(TestShellOverviewWatch)
#include "tst_shelloverviewwatch.moc"
