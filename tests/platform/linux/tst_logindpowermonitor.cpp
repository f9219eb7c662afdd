/*
 * Runs a LogindPowerMonitor against fake logind and power profile services on a real session bus
 * and checks which messages it turns into signals. The monitor, the services and a stranger each
 * have their own bus connection, so the monitor can tell senders apart as it would separate
 * processes. Each test makes its own Buses first, so the connections outlive the monitor and the
 * fake daemon made after it. Messages arrive only while the event loop runs, which is why results
 * are awaited with QTRY macros before exact counts are compared.
 */
#include "platform/linux/LogindPowerMonitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// power-profiles-daemon as far as we use it: the ActiveProfile property and its change signal.
class FakePowerProfiles : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)
public:
    explicit FakePowerProfiles(QDBusConnection bus) : bus_(std::move(bus)) {}
    QString activeProfile() const { return profile_; }

    // Stores the value before sending, so a property read prompted by the signal gets the same
    // answer. It works without start(): the signal then comes from a connection that doesn't own
    // the service name.
    void setProfile(const QString& profile) {
        profile_ = profile;
        QDBusMessage signal = QDBusMessage::createSignal(
            LogindPowerMonitor::kProfilesPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        signal << LogindPowerMonitor::kProfilesInterface
               << QVariantMap{{QStringLiteral("ActiveProfile"), profile}} << QStringList();
        bus_.send(signal);
    }

    // Exports the object before claiming the name, so whoever reacts to the name can already read
    // ActiveProfile. If the export fails, the name isn't claimed. No PropertiesChanged is sent
    // here.
    bool start(const QString& profile) {
        profile_ = profile;
        return bus_.registerObject(LogindPowerMonitor::kProfilesPath, this,
                                   QDBusConnection::ExportAllProperties) &&
               bus_.registerService(LogindPowerMonitor::kProfilesService);
    }
    // Gives up the name first, the reverse of start(), so the name never stands without its
    // object.
    void stop() {
        bus_.unregisterService(LogindPowerMonitor::kProfilesService);
        bus_.unregisterObject(LogindPowerMonitor::kProfilesPath);
    }

private:
    QDBusConnection bus_;
    QString profile_;
};

// By logind's convention true comes before sleep and false after waking. The message is the same
// on any connection; only the sender differs.
void sendPrepareForSleep(QDBusConnection& bus, bool start) {
    QDBusMessage signal = QDBusMessage::createSignal(LogindPowerMonitor::kLogindPath,
                                                     LogindPowerMonitor::kLogindInterface,
                                                     QStringLiteral("PrepareForSleep"));
    signal << start;
    bus.send(signal);
}

// The fake services live on connections of their own, as separate processes would; every call
// between them and the monitor is asynchronous, so one thread serves both sides.
struct Buses {
    Buses()
        : monitorBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                   QStringLiteral("monitor"))),
          servicesBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                    QStringLiteral("services"))),
          strangerBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                    QStringLiteral("stranger"))) {}
    // Disconnecting frees the names "monitor", "services" and "stranger" for the next test's
    // Buses. Each connection closes only when its last QDBusConnection copy is gone, here after
    // the members are destroyed.
    ~Buses() {
        servicesBus.unregisterService(LogindPowerMonitor::kLogindService);
        QDBusConnection::disconnectFromBus(QStringLiteral("monitor"));
        QDBusConnection::disconnectFromBus(QStringLiteral("services"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
    }
    QDBusConnection monitorBus;
    QDBusConnection servicesBus;
    QDBusConnection strangerBus;
};

}  // namespace

class TestLogindPowerMonitor : public QObject {
    Q_OBJECT

private slots:
    // When this check fails, Qt Test skips the tests, none of which can work without a session
    // bus.
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void sleepAndWakeComeOnlyFromLogind() {
        Buses buses;
        QVERIFY(buses.servicesBus.registerService(LogindPowerMonitor::kLogindService));
        LogindPowerMonitor monitor(buses.monitorBus);
        QSignalSpy sleeps(&monitor, &PowerMonitor::willSleep);
        QSignalSpy wakes(&monitor, &PowerMonitor::didWake);
        // The bus needs the match rule in place before the first signal.
        QTRY_VERIFY(
            buses.monitorBus.interface()->isServiceRegistered(LogindPowerMonitor::kLogindService));

        // Anyone on the bus can send this signal; only the owner of logind's name counts.
        sendPrepareForSleep(buses.strangerBus, true);
        sendPrepareForSleep(buses.servicesBus, true);
        QTRY_COMPARE(sleeps.count(), 1);
        sendPrepareForSleep(buses.strangerBus, false);
        sendPrepareForSleep(buses.servicesBus, false);
        QTRY_COMPARE(wakes.count(), 1);
        // Checked again after the wake: a stranger's sleep signal that was counted late would make
        // this 2.
        QCOMPARE(sleeps.count(), 1);
    }

    void noDaemonMeansNoLowPowerMode() {
        Buses buses;
        LogindPowerMonitor monitor(buses.monitorBus);
        QSignalSpy changes(&monitor, &PowerMonitor::powerStateChanged);
        QVERIFY(!monitor.lowPowerMode());

        // A daemon that appears later in power-saver turns it on.
        FakePowerProfiles daemon(buses.servicesBus);
        // The monitor is already running and start() sends no property signal, so it has to notice
        // the name appear and then learn the profile.
        QVERIFY(daemon.start(QStringLiteral("power-saver")));
        QTRY_VERIFY(monitor.lowPowerMode());
        QCOMPARE(changes.count(), 1);

        // And when it goes away the mode is off again.
        daemon.stop();
        QTRY_VERIFY(!monitor.lowPowerMode());
        // One change for on and one for off: losing the daemon is announced just like a change of
        // profile.
        QCOMPARE(changes.count(), 2);
    }

    void followsTheActiveProfile() {
        Buses buses;
        FakePowerProfiles daemon(buses.servicesBus);
        // Here the daemon is there before the monitor, which must find the starting profile
        // without any change signal. That first answer counts as one change, from off to on.
        QVERIFY(daemon.start(QStringLiteral("power-saver")));
        LogindPowerMonitor monitor(buses.monitorBus);
        QSignalSpy changes(&monitor, &PowerMonitor::powerStateChanged);
        QTRY_VERIFY(monitor.lowPowerMode());
        QCOMPARE(changes.count(), 1);

        daemon.setProfile(QStringLiteral("balanced"));
        QTRY_VERIFY(!monitor.lowPowerMode());
        QCOMPARE(changes.count(), 2);

        // balanced -> performance is no change of the mode; the next real change proves the
        // earlier signal was seen and ignored.
        daemon.setProfile(QStringLiteral("performance"));
        daemon.setProfile(QStringLiteral("power-saver"));
        QTRY_VERIFY(monitor.lowPowerMode());
        // The count runs 1 for the start in power-saver, 2 for balanced, still 2 for performance
        // and 3 for power-saver.
        QCOMPARE(changes.count(), 3);
        daemon.stop();
    }

    void profileChangesFromStrangersAreIgnored() {
        Buses buses;
        FakePowerProfiles daemon(buses.servicesBus);
        QVERIFY(daemon.start(QStringLiteral("balanced")));
        LogindPowerMonitor monitor(buses.monitorBus);
        QSignalSpy changes(&monitor, &PowerMonitor::powerStateChanged);

        // Never started, so it owns no service name. Had its signal counted, the mode would go on,
        // off with performance and on again: 3 changes where 1 is expected below.
        FakePowerProfiles impostor(buses.strangerBus);
        impostor.setProfile(QStringLiteral("power-saver"));
        daemon.setProfile(QStringLiteral("performance"));
        daemon.setProfile(QStringLiteral("power-saver"));
        QTRY_VERIFY(monitor.lowPowerMode());
        QCOMPARE(changes.count(), 1);
        daemon.setProfile(QStringLiteral("balanced"));
        QTRY_VERIFY(!monitor.lowPowerMode());
        QCOMPARE(changes.count(), 2);
        daemon.stop();
    }
};

QTEST_GUILESS_MAIN(TestLogindPowerMonitor)
#include "tst_logindpowermonitor.moc"
