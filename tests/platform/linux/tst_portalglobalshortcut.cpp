#include "FakeClock.h"
#include "FakeKeyLayout.h"
#include "TestEnvironment.h"
#include "platform/AppSignals.h"
#include "platform/linux/PortalGlobalShortcut.h"
#include "services/HotKey.h"
#include "services/Shortcut.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

const KeyChord kCtrlAltU{22, Qt::ControlModifier | Qt::AltModifier, "CTRL+ALT+u"};
const KeyChord kMetaF5{63, Qt::MetaModifier, "LOGO+F5"};
const KeyChord kCtrlShiftK{37, Qt::ControlModifier | Qt::ShiftModifier, "CTRL+SHIFT+k"};

// The fake portal runs in a process of its own, so blocking calls to it are safe.
QDBusMessage control(const QString& member) {
    return QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(PortalGlobalShortcut::kService, PortalGlobalShortcut::kPath,
                                       QStringLiteral("org.meterwick.test.FakePortal"), member));
}

// The answer the fake portal gives every later BindShortcuts: 0 grants it.
void answerBinds(uint answer) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalGlobalShortcut::kService, PortalGlobalShortcut::kPath,
        QStringLiteral("org.meterwick.test.FakePortal"), QStringLiteral("AnswerBinds"));
    call << answer;
    QDBusConnection::sessionBus().call(call);
}

// An answered call on the shortcut's connection: what the portal sent before answering (its
// signals) has reached the shortcut by then, as the bus delivers one sender's messages in order
// and Qt hands them on in order.
bool roundTrip() {
    QDBusPendingCallWatcher call(
        QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
            PortalGlobalShortcut::kService, PortalGlobalShortcut::kPath,
            QStringLiteral("org.meterwick.test.FakePortal"), QStringLiteral("State"))));
    QSignalSpy answered(&call, &QDBusPendingCallWatcher::finished);
    return answered.wait(10000) && !call.isError();
}

QVariantMap state() {
    const QDBusMessage reply = control(QStringLiteral("State"));
    return reply.arguments().isEmpty() ? QVariantMap()
                                       : qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

}  // namespace

class TestPortalGlobalShortcut : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        portal_.start(QStringLiteral(MW_FAKE_PORTAL), {});
        QVERIFY(portal_.waitForStarted());
        QTRY_VERIFY(QDBusConnection::sessionBus()
                        .interface()
                        ->isServiceRegistered(PortalGlobalShortcut::kService)
                        .value());
    }
    void cleanupTestCase() {
        portal_.kill();
        portal_.waitForFinished();
    }

    // A session with our chord as the preferred trigger; the portal's Activated runs the action;
    // quick changes end in one open session bound to the last chord; off closes it.
    void bindActivateRebind() {
        PortalGlobalShortcut shortcut(QDBusConnection::sessionBus(), clock_);
        QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
        shortcut.bind(kCtrlAltU);
        QTRY_VERIFY(shortcut.settled() && !shortcut.session().isEmpty());
        QVariantMap now = state();
        QCOMPARE(now.value("trigger").toString(), QStringLiteral("CTRL+ALT+u"));
        QCOMPARE(now.value("id").toString(), PortalGlobalShortcut::kShortcutId);
        QCOMPARE(now.value("open").toStringList(), QStringList{shortcut.session()});

        control(QStringLiteral("Press"));
        QTRY_COMPARE(activated.size(), 1);

        const QString first = shortcut.session();
        shortcut.bind(kMetaF5);
        shortcut.bind(kCtrlShiftK);
        QTRY_VERIFY(shortcut.settled());
        now = state();
        QCOMPARE(now.value("trigger").toString(), QStringLiteral("CTRL+SHIFT+k"));
        QCOMPARE(now.value("open").toStringList(), QStringList{shortcut.session()});
        QVERIFY(shortcut.session() != first);
        // At the same moment as the first, and that one never said Deactivated: the session
        // bound anew starts with its shortcut up.
        control(QStringLiteral("Press"));
        QTRY_COMPARE(activated.size(), 2);

        shortcut.bind(std::nullopt);
        QTRY_VERIFY(shortcut.settled());
        QTRY_VERIFY(state().value("open").toStringList().isEmpty());
        control(QStringLiteral("Press"));  // for the session that is gone
        QVERIFY(roundTrip());
        QCOMPARE(activated.size(), 2);
    }

    // One press opens or closes the panel once, however long it is held. Some desktops repeat
    // Activated while the key is held (after their key-repeat delay, then many times a second)
    // and say Deactivated when it is let go; some never say Deactivated, and there each
    // Activated that doesn't follow another closely is a press. Steps: "press", "release", or
    // seconds by which the clock moves (back when negative).
    void heldShortcutIsOnePress_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("presses");
        QTest::newRow("held, repeated, let go, pressed again")
            << "press 0.5 press 0.03 press 0.03 press 0.03 press release 0.2 press release" << 2;
        QTest::newRow("quick presses, each let go")
            << "press 0.05 release 0.1 press 0.05 release 0.1 press release" << 3;
        QTest::newRow("no Deactivated: each Activated a press")
            << "press 1.5 press 1.2 press 4 press" << 4;
        QTest::newRow("no Deactivated, held and repeated, pressed again")
            << "press 0.66 press 0.04 press 0.04 press 3 press 0.66 press 0.04 press" << 2;
        QTest::newRow("clock set back while down") << "press -600 press" << 2;
    }
    void heldShortcutIsOnePress() {
        QFETCH(QString, steps);
        QFETCH(int, presses);
        PortalGlobalShortcut shortcut(QDBusConnection::sessionBus(), clock_);
        QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
        shortcut.bind(kCtrlAltU);
        QTRY_VERIFY(shortcut.settled() && !shortcut.session().isEmpty());
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("press") || step == QLatin1String("release")) {
                control(step == QLatin1String("press") ? QStringLiteral("Press")
                                                       : QStringLiteral("Release"));
                // Taken in at this moment of the clock.
                QVERIFY(roundTrip());
            } else {
                clock_.setNow(clock_.now().addMSecs(qRound64(step.toDouble() * 1000)));
            }
        }
        QCOMPARE(activated.size(), presses);
    }

    // The trigger names the key as the user's layout does, as the recorder shows it: on a
    // German layout the key that shows as Z is bound as "z", not by its US name.
    void triggerNamedByTheLayout_data() {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("German Z") << 16u << "Ctrl+Alt+Z"
                                  << "CTRL+ALT+z";
        QTest::newRow("German Y") << 6u << "Ctrl+Alt+Y"
                                  << "CTRL+ALT+y";
        QTest::newRow("a letter of the layout's own")
            << 41u << QString::fromUtf8("Ctrl+Alt+Ö") << "CTRL+ALT+odiaeresis";
        QTest::newRow("layout silent: US name") << 32u << "Ctrl+Alt+U"
                                                << "CTRL+ALT+u";
        QTest::newRow("named key ignores the layout") << 96u << "Ctrl+Alt+F5"
                                                      << "CTRL+ALT+F5";
    }
    void triggerNamedByTheLayout() {
        QFETCH(quint32, keyCode);
        QFETCH(QString, shown);
        QFETCH(QString, trigger);
        TestEnvironment world;
        AppSignals appSignals;
        const FakeKeyLayout german;
        const Shortcut saved{keyCode, Shortcut::command | Shortcut::option};
        Shortcut::save(*world.defaults, appSignals, saved);
        PortalGlobalShortcut portal(QDBusConnection::sessionBus(), clock_);
        HotKey hotKey([] {}, world.defaults.get(), &portal, &appSignals, &german);
        QTRY_VERIFY(portal.settled() && !portal.session().isEmpty());
        QCOMPARE(saved.display(&german), shown);
        QCOMPARE(state().value("trigger").toString(), trigger);
    }

    // A binding the desktop refuses (the user dismissed its dialog) is said, with a warning in
    // the log a user sees; the next one granted clears it.
    void refusedBind_data() {
        QTest::addColumn<uint>("answer");
        QTest::newRow("the user said no") << 1u;
        QTest::newRow("the desktop said no") << 2u;
    }
    void refusedBind() {
        QFETCH(uint, answer);
        PortalGlobalShortcut shortcut(QDBusConnection::sessionBus(), clock_);
        QSignalSpy refusals(&shortcut, &GlobalShortcut::refusalChanged);
        answerBinds(answer);
        QTest::ignoreMessage(QtWarningMsg,
                             "The desktop didn't allow the shortcut CTRL+ALT+u to be used.");
        shortcut.bind(kCtrlAltU);
        QTRY_VERIFY(shortcut.settled());
        QCOMPARE(shortcut.refusal(), GlobalShortcut::Refusal::notAllowed);
        QCOMPARE(refusals.size(), 1);

        answerBinds(0);
        shortcut.bind(kCtrlShiftK);
        QTRY_VERIFY(shortcut.settled());
        QCOMPARE(shortcut.refusal(), GlobalShortcut::Refusal::none);
        QCOMPARE(state().value("trigger").toString(), QStringLiteral("CTRL+SHIFT+k"));
    }

    // Without a portal the application runs on without a shortcut.
    void noPortal() {
        PortalGlobalShortcut shortcut(QDBusConnection(QStringLiteral("no-bus")), clock_);
        shortcut.bind(kCtrlAltU);
        QVERIFY(shortcut.settled());
        QVERIFY(shortcut.session().isEmpty());
    }

private:
    QProcess portal_;
    FakeClock clock_;
};

QTEST_GUILESS_MAIN(TestPortalGlobalShortcut)
#include "tst_portalglobalshortcut.moc"
