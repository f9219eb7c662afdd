/*
 * Checks how SessionGlobalShortcut chooses between the desktop portal, an X11 grab and no shortcut
 * at all. The session comes from two environment variables, the portal is a separate process
 * started as each row requires, and the X11 way is a factory that the test passes in and counts.
 * The choice is made asynchronously, so a chord is bound first and the outcome awaited. cleanup()
 * resets the portal and the variables after each row, so that no row sees the state of the one
 * before.
 */
#include "FakeClock.h"
#include "platform/linux/PortalGlobalShortcut.h"
#include "platform/linux/SessionGlobalShortcut.h"
#include "platform/linux/X11GlobalShortcut.h"

#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <linux/input-event-codes.h>

using Backend = SessionGlobalShortcut::Backend;

namespace {

// The last part is the trigger text that the portal is expected to report back.
const KeyChord kCtrlAltU{KEY_U, Qt::ControlModifier | Qt::AltModifier, "CTRL+ALT+u"};

// The fake portal runs in a process of its own, so blocking calls to it are safe.
QDBusMessage control(const QString& member) {
    // Blocks until the portal answers, so a command such as Press has been handled when this
    // returns. The signals it causes still need the event loop to arrive.
    return QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(PortalGlobalShortcut::kService, PortalGlobalShortcut::kPath,
                                       QStringLiteral("org.meterwick.test.FakePortal"), member));
}

QVariantMap portalState() {
    // An answer without arguments becomes an empty map, whose lookups give empty strings and
    // lists, so a QTRY check simply tries again.
    const QDBusMessage reply = control(QStringLiteral("State"));
    return reply.arguments().isEmpty() ? QVariantMap()
                                       : qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

// An empty value removes the variable, so a row's "" stands for a variable that isn't set, not for
// one set to nothing.
void setOrUnset(const char* name, const QString& value) {
    if (value.isEmpty()) {
        qunsetenv(name);
    } else {
        qputenv(name, value.toUtf8());
    }
}

}  // namespace

// The application draws through X11 here (an X server, the xcb platform), as it does on a
// Wayland desktop that also offers X11: the session, not the platform, must pick the way.
class TestSessionGlobalShortcut : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    // Qt Test calls this after every data row, also after a failed one.
    void cleanup() {
        stopPortal();
        qunsetenv("XDG_SESSION_TYPE");
        qunsetenv("WAYLAND_DISPLAY");
    }

    // A type of wayland or x11 settles the matter by itself. With any other type, such as tty or
    // none, a Wayland display decides.
    void sessionKind_data() {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<bool>("wayland");
        QTest::newRow("Wayland session") << "wayland"
                                         << "wayland-0" << true;
        QTest::newRow("Wayland type, no display set") << "wayland"
                                                      << "" << true;
        QTest::newRow("no type, Wayland display") << ""
                                                  << "wayland-1" << true;
        QTest::newRow("X11 session") << "x11"
                                     << "" << false;
        QTest::newRow("X11 type wins over a nested display") << "x11"
                                                             << "wayland-1" << false;
        QTest::newRow("tty with a Wayland display") << "tty"
                                                    << "wayland-0" << true;
        QTest::newRow("nothing set") << ""
                                     << "" << false;
    }
    void sessionKind() {
        QFETCH(QString, sessionType);
        QFETCH(QString, waylandDisplay);
        QFETCH(bool, wayland);
        // The function takes both values as arguments, so these rows leave the environment alone.
        QCOMPARE(SessionGlobalShortcut::waylandSession(sessionType, waylandDisplay), wayland);
    }

    // The way is chosen from the session and the portal's interfaces; a chord bound before
    // the choice reaches the chosen way. A Wayland session never falls back to an X11 grab,
    // which would fire only while an X11 window has the focus.
    void choosesTheWay_data() {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("portal");  // "shortcuts", "without shortcuts" or "none"
        QTest::addColumn<bool>("x11");        // whether an X11 grab can be made
        QTest::addColumn<Backend>("backend");
        QTest::newRow("Wayland display, portal with shortcuts")
            << ""
            << "wayland-0"
            << "shortcuts" << true << Backend::portal;
        QTest::newRow("Wayland session, portal with shortcuts")
            << "wayland"
            << ""
            << "shortcuts" << true << Backend::portal;
        // An X11 grab would succeed here, so Backend::none shows that it was passed over and not
        // that it failed.
        QTest::newRow("Wayland, portal without shortcuts, X11 at hand")
            << "wayland"
            << "wayland-0"
            << "without shortcuts" << true << Backend::none;
        QTest::newRow("Wayland display, no portal, X11 at hand") << ""
                                                                 << "wayland-0"
                                                                 << "none" << true << Backend::none;
        QTest::newRow("Wayland, neither") << "wayland"
                                          << "wayland-0"
                                          << "without shortcuts" << false << Backend::none;
        QTest::newRow("X11 session beside a portal") << "x11"
                                                     << ""
                                                     << "shortcuts" << true << Backend::x11;
        QTest::newRow("no session type, no Wayland display") << ""
                                                             << ""
                                                             << "shortcuts" << true << Backend::x11;
        QTest::newRow("X11 session, no X11 connection") << "x11"
                                                        << ""
                                                        << "none" << false << Backend::none;
    }
    void choosesTheWay() {
        QFETCH(QString, sessionType);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, portal);
        QFETCH(bool, x11);
        QFETCH(Backend, backend);
        // The portal has to be on the bus before the shortcut is made, as the choice depends on
        // the interfaces it offers.
        if (portal != "none") {
            startPortal(portal == "without shortcuts");
        }
        // Set before the shortcut is made: its constructor isn't told the session type or display.
        setOrUnset("XDG_SESSION_TYPE", sessionType);
        setOrUnset("WAYLAND_DISPLAY", waylandDisplay);

        int grabsMade = 0;
        // Counts each attempt, also one that yields nothing. A null result plays the part of a
        // missing X11 connection.
        const SessionGlobalShortcut::X11Factory grab = [x11, &grabsMade] {
            ++grabsMade;
            return x11 ? std::unique_ptr<GlobalShortcut>(X11GlobalShortcut::create())
                       : std::unique_ptr<GlobalShortcut>();
        };
        FakeClock clock;
        SessionGlobalShortcut shortcut(QDBusConnection::sessionBus(), clock, grab);
        QSignalSpy decided(&shortcut, &GlobalShortcut::availabilityChanged);
        QSignalSpy activated(&shortcut, &GlobalShortcut::activated);
        // Bound without waiting for the choice; the portal rows check below that the chord still
        // gets there.
        shortcut.bind(kCtrlAltU);
        QTRY_VERIFY(shortcut.backend() != Backend::deciding);
        QCOMPARE(shortcut.backend(), backend);
        // The optional leaves room for "not known yet"; once decided it must hold true or false.
        QCOMPARE(shortcut.available(), std::optional<bool>(backend != Backend::none));
        const bool wayland = SessionGlobalShortcut::waylandSession(sessionType, waylandDisplay);
        // One attempt is expected in an X11 session even when it fails, as in the row without an
        // X11 connection. In a Wayland session the factory must not be called at all.
        QCOMPARE(grabsMade, wayland ? 0 : 1);

        if (backend == Backend::portal) {
            // The choice of the portal comes before the session is open and bound, so both are
            // awaited. Pressing earlier could find no session to activate.
            QTRY_COMPARE(portalState().value("trigger").toString(), QStringLiteral("CTRL+ALT+u"));
            QTRY_COMPARE(portalState().value("open").toStringList().size(), 1);
            control(QStringLiteral("Press"));
            QTRY_COMPARE(activated.size(), 1);
        } else if (portal == "shortcuts") {
            QCOMPARE(portalState().value("created").toInt(), 0);  // never asked for a session
        }
    }

private:
    void startPortal(bool withoutShortcuts) {
        portal_.start(QStringLiteral(MW_FAKE_PORTAL),
                      withoutShortcuts ? QStringList{"--without-shortcuts"} : QStringList{});
        QVERIFY(portal_.waitForStarted());
        // A started process may not have claimed its bus name yet, and the shortcut would then
        // find no portal.
        QTRY_VERIFY(QDBusConnection::sessionBus()
                        .interface()
                        ->isServiceRegistered(PortalGlobalShortcut::kService)
                        .value());
    }
    void stopPortal() {
        // Many rows start no portal, and cleanup() calls this after those too.
        if (portal_.state() == QProcess::NotRunning) {
            return;
        }
        portal_.kill();
        portal_.waitForFinished();
        // Waits until the bus has dropped the name. Otherwise the next startPortal() could take
        // the old owner for the new one, and a row without a portal could still see it.
        QTRY_VERIFY(!QDBusConnection::sessionBus()
                         .interface()
                         ->isServiceRegistered(PortalGlobalShortcut::kService)
                         .value());
    }

    // One object serves all rows; it can be started again once stopPortal() has seen it finish.
    QProcess portal_;
};

// Needs a GUI application, unlike a test of D-Bus alone: the platform name and the X11 grab depend
// on the xcb platform being loaded.
QTEST_MAIN(TestSessionGlobalShortcut)
#include "tst_sessionglobalshortcut.moc"
