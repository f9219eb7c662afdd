/*
 * Drives FreedesktopNotifier over a real session bus against a fake server in the same process.
 * The server claims the notification service name on a second connection, so calls from the
 * notifier's shared session connection pass through the bus daemon before they are recorded. The
 * tests post messages and compare the recorded calls, or send ActionInvoked back and count the
 * clicks. They need a session bus on which nobody else owns that name, since one test starts by
 * expecting no server.
 */
#include "platform/linux/FreedesktopNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QtTest>

#include <qcoro/qcorotask.h>

namespace {

// A notification server on a connection of its own, recording every Notify call.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The arguments of one Notify call in the order they arrive; the last one, an int, is not
    // kept.
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    explicit FakeNotificationServer(QStringList capabilities)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("fake-notification-server"))),
          capabilities_(std::move(capabilities)) {
        // The object goes up before the name is claimed, so a client that reacts to the service
        // appearing finds something there to answer it.
        bus_.registerObject(FreedesktopNotifier::kPath, this, QDBusConnection::ExportAllSlots);
        bus_.registerService(FreedesktopNotifier::kService);
    }
    // Gives up the service name, then drops the connection's fixed name from Qt's registry, so the
    // next test's server gets a fresh connection. Because of that fixed name, two of these servers
    // must not exist at once.
    ~FakeNotificationServer() override {
        bus_.unregisterService(FreedesktopNotifier::kService);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-server"));
    }

    // Sends the signal a server emits when the user acts on a notification. The id has to stay a
    // uint, since the argument types make up the signature the receiver matches.
    void invoke(uint id, const QString& action) {
        QDBusMessage signal =
            QDBusMessage::createSignal(FreedesktopNotifier::kPath, FreedesktopNotifier::kInterface,
                                       QStringLiteral("ActionInvoked"));
        signal << id << action;
        bus_.send(signal);
    }

    QList<Call> calls;

public slots:
    QStringList GetCapabilities() { return capabilities_; }
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int) {
        calls.append({appName, replacesId, icon, summary, body, actions, hints});
        // The size is taken after the append, so the first call is answered with 101 and the
        // second with 102. The click test relies on 101.
        return static_cast<uint>(calls.size()) + 100;
    }

private:
    QDBusConnection bus_;
    QStringList capabilities_;
};

// Runs an event loop until the coroutine finishes. A plain blocking wait would hang, as the fake
// server's slots run on this same thread.
bool waitAvailable(FreedesktopNotifier& notifier) {
    return QCoro::waitFor(notifier.available());
}

// A call from the notifier's connection to the server, answered: whatever the server sent that
// connection before this answer (replies, signals) has reached the notifier by then, as the bus
// delivers one sender's messages in order and Qt hands them on in order.
bool roundTrip() {
    QDBusPendingCallWatcher call(
        QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
            FreedesktopNotifier::kService, FreedesktopNotifier::kPath,
            FreedesktopNotifier::kInterface, QStringLiteral("GetCapabilities"))));
    // The reply is handled only once an event loop runs, so a spy set up here, before wait(),
    // cannot miss it. No answer within ten seconds, or an error reply, makes the result false.
    QSignalSpy answered(&call, &QDBusPendingCallWatcher::finished);
    return answered.wait(10000) && !call.isError();
}

}  // namespace

class TestFreedesktopNotifier : public QObject {
    Q_OBJECT

private slots:
    void sendsTheMessage_data() {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<QString>("body");

        const QString raw = QStringLiteral("Tom & Jerry's <b>plan</b> \"x\"");
        QTest::newRow("plain-text server, sound") << QStringList{"body", "actions"} << true << raw;
        // With "body-markup" the same text has to arrive escaped: & becomes &amp; and < and >
        // become &lt; and &gt;, while both kinds of quotes stay as they are.
        QTest::newRow("markup server, silent")
            << QStringList{"body", "body-markup", "actions"} << false
            << QStringLiteral("Tom &amp; Jerry's &lt;b&gt;plan&lt;/b&gt; \"x\"");
    }
    void sendsTheMessage() {
        QFETCH(QStringList, capabilities);
        QFETCH(bool, sound);
        QFETCH(QString, body);
        FakeNotificationServer server(capabilities);
        FreedesktopNotifier notifier(QDBusConnection::sessionBus());

        // Two posts before the server's capabilities are known still go out in order.
        notifier.post({QStringLiteral("Codex at 80%"),
                       QStringLiteral("Tom & Jerry's <b>plan</b> \"x\""), sound});
        notifier.post({QStringLiteral("second"), QString(), sound});
        QTRY_COMPARE(server.calls.size(), 2);
        const FakeNotificationServer::Call call = server.calls.first();
        QCOMPARE(call.appName, QStringLiteral("Meterwick"));
        // Zero asks for a new notification rather than the replacement of an earlier one.
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.summary, QStringLiteral("Codex at 80%"));
        QCOMPARE(call.body, body);
        QVERIFY(call.actions.contains(QStringLiteral("default")));
        QCOMPARE(call.hints.value("desktop-entry").toString(), QStringLiteral("meterwick"));
        // The two hints exclude each other: a message with sound names one, and a silent message
        // asks the server to play none.
        if (sound) {
            QCOMPARE(call.hints.value("sound-name").toString(),
                     QStringLiteral("message-new-instant"));
            QVERIFY(!call.hints.contains("suppress-sound"));
        } else {
            QCOMPARE(call.hints.value("suppress-sound").toBool(), true);
            QVERIFY(!call.hints.contains("sound-name"));
        }
        QCOMPARE(server.calls.last().summary, QStringLiteral("second"));

        // Once known, the capabilities are used straight away.
        notifier.post({QStringLiteral("third"), QStringLiteral("a<b"), sound});
        QTRY_COMPARE(server.calls.size(), 3);
        const bool markup = capabilities.contains(QStringLiteral("body-markup"));
        QCOMPARE(server.calls.last().body,
                 markup ? QStringLiteral("a&lt;b") : QStringLiteral("a<b"));
    }

    // Only a click ("default") on one of our own notifications opens the panel.
    void clickOnOurNotification() {
        FakeNotificationServer server({QStringLiteral("body"), QStringLiteral("actions")});
        FreedesktopNotifier notifier(QDBusConnection::sessionBus());
        QSignalSpy clicked(&notifier, &Notifier::clicked);
        notifier.post({QStringLiteral("Codex at 80%"), QString(), true});
        QTRY_COMPARE(server.calls.size(), 1);
        QVERIFY(roundTrip());  // the reply with our id is in

        server.invoke(999, QStringLiteral("default"));       // someone else's
        server.invoke(101, QStringLiteral("other-action"));  // not a click
        // Both signals have reached the notifier once this returns, so the zero below means they
        // were ignored, not that they were still on their way.
        QVERIFY(roundTrip());
        QCOMPARE(clicked.size(), 0);
        server.invoke(101, QStringLiteral("default"));
        QTRY_COMPARE(clicked.size(), 1);
        // Leaves time for a second click from the same signal to show up before the count is
        // compared again.
        QVERIFY(roundTrip());
        QCOMPARE(clicked.size(), 1);
    }

    // Permission is whether a server is there; one that goes away takes it along, and posting
    // without one is harmless.
    void availableOnlyWithAServer() {
        FreedesktopNotifier notifier(QDBusConnection::sessionBus());
        QVERIFY(!waitAvailable(notifier));
        notifier.post({QStringLiteral("into the void"), QString(), true});
        {
            // The inner scope ends the server's life, which takes its name off the bus while the
            // notifier lives on. The notifier is asked repeatedly on both sides, as it may learn
            // of the change with a delay.
            FakeNotificationServer server({QStringLiteral("body")});
            QTRY_VERIFY(waitAvailable(notifier));
        }
        QTRY_VERIFY(!waitAvailable(notifier));

        // No connection was ever made under this name, so Qt hands back a disconnected one. The
        // post after it has nothing to compare; it only has to return.
        FreedesktopNotifier offline(QDBusConnection(QStringLiteral("no-bus")));
        QVERIFY(!waitAvailable(offline));
        offline.post({QStringLiteral("nothing"), QString(), true});
    }
};

QTEST_GUILESS_MAIN(TestFreedesktopNotifier)
#include "tst_freedesktopnotifier.moc"
