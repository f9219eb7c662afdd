#include "AppHarness.h"
#include "FakeCloudService.h"
#include "X11LayoutSwitch.h"
#include "platform/linux/DBusMenuTypes.h"
#include "services/HotKey.h"
#include "services/IconCache.h"
#include "services/Shortcut.h"
#include "ui/menubar/StatusItem.h"
#include "ui/onboarding/Onboarding.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/panel/MenuContent.h"
#include "ui/panel/PanelWindow.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindow.h"

#include <QAbstractAnimation>
#include <QAbstractEventDispatcher>
#include <QDBusPendingReply>
#include <QLabel>
#include <QMenu>
#include <QNetworkProxy>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <functional>

#include <linux/input-event-codes.h>
#include <signal.h>

namespace {

// What a wait on the application's answer allows on a loaded machine under the sanitizer.
constexpr int kLoadedWait = 30000;

// Another program on the same X server, holding a key of its own.
class OtherXClient {
public:
    OtherXClient() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~OtherXClient() { xcb_disconnect(connection_); }
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    void grab(int evdev, quint16 modifiers) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(
            connection_, 1, root, modifiers, static_cast<xcb_keycode_t>(evdev + 8),
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
        const bool refused = error != nullptr;
        std::free(error);
        QVERIFY(!refused);
    }

private:
    xcb_connection_t* connection_;
};

// Stands in the way of every request the application sends beyond this machine: while it is the
// application's proxy, such a request connects to it, here on 127.0.0.1, with the host named in
// the request (so no name is looked up on this machine either). It records each request line
// and refuses it.
class RecordingProxy {
public:
    RecordingProxy() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->canReadLine()) {
                        return;
                    }
                    requests_.append(QString::fromLatin1(socket->readLine().trimmed()));
                    socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        QNetworkProxy::setApplicationProxy(QNetworkProxy(
            QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server_.serverPort()));
    }
    ~RecordingProxy() { QNetworkProxy::setApplicationProxy(QNetworkProxy::DefaultProxy); }

    const QStringList& requests() const { return requests_; }

private:
    QTcpServer server_;
    QStringList requests_;
};

// Ctrl+Alt and the key that types "y" on a US keyboard and "z" on a German one, saved as the
// shortcut; the keymap has both layouts, the US one in use.
void useYKeyOnUsAndGerman(Defaults& defaults) {
    QVERIFY(X11LayoutSwitch::setLayouts(QStringLiteral("us,de")));
    QVERIFY(X11LayoutSwitch::lockGroup(0));
    defaults.setInteger(QStringLiteral("hotKeyCode"), 16);
    defaults.setInteger(QStringLiteral("hotKeyMods"), Shortcut::command | Shortcut::option);
}

// Keeps the lines logged while it lives that begin with `start`; every line still reaches
// QtTest's own handler.
class LoggedLines {
public:
    explicit LoggedLines(const QString& start) {
        start_ = start;
        lines_.clear();
        previous_ = qInstallMessageHandler(&LoggedLines::handle);
    }
    ~LoggedLines() { qInstallMessageHandler(previous_); }
    LoggedLines(const LoggedLines&) = delete;
    LoggedLines& operator=(const LoggedLines&) = delete;

    QStringList lines() const { return lines_; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& line) {
        if (line.startsWith(start_)) {
            lines_.append(line);
        }
        previous_(type, context, line);
    }

    inline static QString start_;
    inline static QStringList lines_;
    inline static QtMessageHandler previous_ = nullptr;
};

// The desktop portal offering global shortcuts, in a process of its own as a desktop's is.
class FakeShortcutsPortal {
public:
    ~FakeShortcutsPortal() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    void start() {
        process_.start(QStringLiteral(MW_FAKE_PORTAL), {});
        QVERIFY(process_.waitForStarted());
        QTRY_VERIFY(bus()
                        .interface()
                        ->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"))
                        .value());
    }
    // Holds every answer of the portal until resume(): its name stays owned, so calls to it
    // wait rather than fail.
    void pause() { QCOMPARE(::kill(pid_t(process_.processId()), SIGSTOP), 0); }
    void resume() { QCOMPARE(::kill(pid_t(process_.processId()), SIGCONT), 0); }

private:
    QProcess process_;
};

// Opens the settings from the item's menu, as the user does.
QWidget* openSettings(App& app) {
    app.delegate->statusItem()->trigger(StatusItem::settingsRow);
    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("settingsWindow") && top->isVisible()) {
            window = top;
        }
    }
    return window;
}

QString noTrayPointer(const QString& opener, const QString& end) {
    return QStringLiteral("Your desktop shows no tray, so your usage opens in a window. ") +
           opener + end;
}

// Walks the welcome to its last step; what that step then says of the way back, read anew at
// each call.
std::function<QString()> walkToTheLastStep(Onboarding& welcome) {
    for (int step = 1; step < OnboardingView::kSteps; ++step) {
        welcome.view()->next();
    }
    return [&welcome] {
        return welcome.view()
            ->stepContent()
            ->findChild<QLabel*>(QStringLiteral("pointerText"))
            ->text();
    };
}

// Waits until the tray has had `offers` offers (the item's and any other's), then until the
// application has heard all the tray said meanwhile: the tray said it before it answered the
// count, and the application hears the tray's words, then the call below, in the order they
// reached it. Returns what went wrong; empty when nothing did.
QString heardTheTray(const App& app, int offers) {
    int taken = 0;
    if (!QTest::qWaitFor([&taken, offers] {
            taken = watcherProperty(QStringLiteral("Offers")).toInt();
            return taken == offers;
        })) {
        return QStringLiteral("the tray had %1 offers, not %2").arg(taken).arg(offers);
    }
    const QByteArray id = dbusSend(
        {QStringLiteral("--print-reply"), QStringLiteral("--dest=") + app.item().serviceName(),
         StatusNotifierItem::kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties.Get"),
         QStringLiteral("string:org.kde.StatusNotifierItem"), QStringLiteral("string:Id")});
    return id.contains("meterwick") ? QString() : QString::fromUtf8(id);
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private:
    FakeTray tray_;

    void startWatcher(const QStringList& arguments = {}) { tray_.start(arguments); }
    void stopWatcher() { tray_.stop(); }

private slots:
    void cleanup() {
        stopWatcher();
        qunsetenv("XDG_SESSION_TYPE");
        qunsetenv("WAYLAND_DISPLAY");
        X11LayoutSwitch::setLayouts(QStringLiteral("us"));
        X11LayoutSwitch::lockGroup(0);
    }

    // With a tray running, the item registers; a click opens the panel (counting the opening
    // and refreshing), a second click closes it; the item shows the store's label and words.
    void trayClickTogglesThePanel() {
        startWatcher();
        App app;
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);
        QVERIFY(registeredItems().contains(app.item().serviceName()));

        const QByteArray pixmaps = dbusSend(
            {QStringLiteral("--print-reply"), QStringLiteral("--dest=") + app.item().serviceName(),
             StatusNotifierItem::kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties.Get"),
             QStringLiteral("string:org.kde.StatusNotifierItem"),
             QStringLiteral("string:IconPixmap")});
        QVERIFY2(pixmaps.contains("int32 22"), pixmaps.constData());

        PanelWindow& panel = app.delegate->panel();
        QVERIFY(!panel.isVisible());
        // The refresh that construction started has ended; a new one starts at once.
        QTRY_VERIFY(!app.delegate->store().checking());
        const int readsBefore = app.readers->reads();
        callItem(app, QStringLiteral("Activate"),
                 {QStringLiteral("int32:600"), QStringLiteral("int32:10")});
        QTRY_VERIFY(panel.isVisible());
        QCOMPARE(app.delegate->store().panelOpens(), 1);
        QTRY_VERIFY(app.readers->reads() > readsBefore);

        callItem(app, QStringLiteral("Activate"),
                 {QStringLiteral("int32:0"), QStringLiteral("int32:0")});
        QTRY_VERIFY(!panel.isVisible());
        QCOMPARE(app.delegate->store().panelOpens(), 1);

        StoreTestKit::setLimits(app.delegate->store(), QStringLiteral("claude"),
                                {StoreTestKit::bar(QStringLiteral("five_hour"), 42)});
        QTRY_COMPARE(app.item().toolTip().description, QStringLiteral("Claude Code: 42% session"));
        QCOMPARE(app.item().toolTip().title, QStringLiteral("Meterwick"));
    }

    // A click on the item opens the panel next to the point the tray names: below it at the
    // top of the screen, above it at the bottom, always on the screen. Hidden again, nothing
    // of the panel's keeps running: no tick, no animation, no timer.
    void panelOpensAtTheClickAndRestsWhenHidden_data() {
        QTest::addColumn<QPoint>("click");
        QTest::newRow("tray at the top") << QPoint(600, 10);
        QTest::newRow("tray at the bottom right") << QPoint(1270, 795);
    }
    void panelOpensAtTheClickAndRestsWhenHidden() {
        QFETCH(QPoint, click);
        startWatcher();
        App app;
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);
        PanelWindow& panel = app.delegate->panel();
        const QRect screen = panel.screen()->geometry();
        QVERIFY(screen.contains(click));

        callItem(
            app, QStringLiteral("Activate"),
            {QStringLiteral("int32:%1").arg(click.x()), QStringLiteral("int32:%1").arg(click.y())});
        QTRY_VERIFY(panel.isVisible());
        QTRY_VERIFY(panel.content()->ticking());
        const QRect frame = panel.frameGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(frame.x())
                                                        .arg(frame.y())
                                                        .arg(frame.width())
                                                        .arg(frame.height())));
        const bool below = click.y() < screen.center().y();
        // Within a few pixels of the point, on the side the screen leaves room for.
        const int gap = below ? frame.top() - click.y() : click.y() - frame.bottom();
        QVERIFY2(gap >= 0 && gap <= 12, qPrintable(QString::number(gap)));
        QVERIFY(frame.left() <= click.x() && click.x() <= frame.right());

        // Closed straight away, while its opening animations are still under way.
        callItem(
            app, QStringLiteral("Activate"),
            {QStringLiteral("int32:%1").arg(click.x()), QStringLiteral("int32:%1").arg(click.y())});
        QTRY_VERIFY(!panel.isVisible());
        QVERIFY(!panel.content()->ticking());
        for (const QAbstractAnimation* animation : panel.findChildren<QAbstractAnimation*>()) {
            QVERIFY2(animation->state() != QAbstractAnimation::Running,
                     animation->parent()->metaObject()->className());
        }
        struct PanelTimers : QObject {
            explicit PanelTimers(const QWidget& panel) : panel_(panel) {}
            int count = 0;
            bool eventFilter(QObject* receiver, QEvent* event) override {
                if (event->type() == QEvent::Timer) {
                    for (QObject* o = receiver; o; o = o->parent()) {
                        count += o == &panel_ ? 1 : 0;
                    }
                }
                return false;
            }
            const QWidget& panel_;
        } timers(panel);
        qApp->installEventFilter(&timers);
        app.world.clock.advance(120);
        qApp->removeEventFilter(&timers);
        QCOMPARE(timers.count, 0);
        // Nor does one wait to fire later, however long its interval.
        QStringList waiting;
        QList<QObject*> objects = panel.findChildren<QObject*>();
        objects.append(&panel);
        for (QObject* object : objects) {
            if (!QAbstractEventDispatcher::instance()->registeredTimers(object).isEmpty()) {
                waiting.append(QString::fromLatin1(object->metaObject()->className()));
            }
        }
        QCOMPARE(waiting, QStringList());
        QVERIFY(!panel.content()->ticking());
    }

    // The middle button opens and closes the panel, as a primary click does; the item carries
    // square icons and the label's words for hosts that show text, each number after its tool's
    // mark.
    void anyClickAndTheLabel() {
        const QString method = QStringLiteral("SecondaryActivate");
        startWatcher();
        App app;
        UsageStore& store = app.delegate->store();
        store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);
        PanelWindow& panel = app.delegate->panel();
        callItem(app, method, {QStringLiteral("int32:600"), QStringLiteral("int32:10")});
        QTRY_VERIFY(panel.isVisible());
        QCOMPARE(store.panelOpens(), 1);
        callItem(app, method, {QStringLiteral("int32:600"), QStringLiteral("int32:10")});
        QTRY_VERIFY(!panel.isVisible());

        StoreTestKit::setLimits(store, QStringLiteral("claude"),
                                {StoreTestKit::bar(QStringLiteral("five_hour"), 42)});
        StoreTestKit::setLimits(store, QStringLiteral("codex"),
                                {StoreTestKit::bar(QStringLiteral("primary"), 7)});
        QTRY_COMPARE(app.item().label(), QStringLiteral("C 42% · Cx 7%"));
        QCOMPARE(app.item().labelGuide(), QStringLiteral("C 100% · Cx 100%"));
        const QByteArray label = dbusSend(
            {QStringLiteral("--print-reply"), QStringLiteral("--dest=") + app.item().serviceName(),
             StatusNotifierItem::kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties.Get"),
             QStringLiteral("string:org.kde.StatusNotifierItem"),
             QStringLiteral("string:XAyatanaLabel")});
        QVERIFY2(label.contains("C 42% · Cx 7%"), label.constData());
        // Square pictures at every size trays draw.
        QList<int> sides;
        for (const SniPixmap& pixmap : app.item().iconPixmaps()) {
            QCOMPARE(pixmap.width, pixmap.height);
            sides.append(pixmap.width);
        }
        QCOMPARE(sides, (QList<int>{16, 22, 32, 44}));
    }

    // With no tray at all one line says so and names the shortcut and the command that open the
    // panel, and once no tray has turned up for a while the panel opens as a normal window.
    void noTraySaysSo() {
        const QString message = TrayIcon::noTrayMessage(QStringLiteral("Ctrl+Alt+U"));
        QTest::ignoreMessage(QtInfoMsg, qPrintable(message));
        App app;
        QCOMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::none);
        QVERIFY(message.contains(QStringLiteral("com.dalvorne.quorbit.openPanel")));
        PanelWindow& panel = app.delegate->panel();
        QVERIFY(!panel.isVisible());
        app.world.clock.advance(AppDelegate::kTrayGraceSeconds);
        QTRY_VERIFY(panel.isVisible());
        QVERIFY(panel.isWindowMode());
        QVERIFY(!(panel.windowFlags() & Qt::FramelessWindowHint));
        QCOMPARE(app.delegate->store().panelOpens(), 1);
        // It stays when another window takes the focus; closed, it opens as the popup again.
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        QWidget other;
        other.show();
        other.activateWindow();
        // The panel hears of it as the focus moves.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(panel.isVisible());
        panel.close();
        QTRY_VERIFY(!panel.isVisible());
        app.delegate->toggle();
        QTRY_VERIFY(panel.isVisible());
        QVERIFY(!panel.isWindowMode());
        QVERIFY(panel.windowFlags() & Qt::FramelessWindowHint);
    }

    // A shortcut the desktop refused (another program holds it) is never named as the way back:
    // the window and the log say to start Meterwick again. The window's note follows the
    // shortcut as the user records one that is granted, and one that is refused again.
    void refusedShortcutIsNotTheWayBack() {
        const QString startAgain = QStringLiteral(
            "Meterwick keeps running when you close this window. Start Meterwick again to open "
            "it again.");
        OtherXClient other;
        other.grab(KEY_U, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("CTRL\\+ALT\\+u")));
        QTest::ignoreMessage(QtInfoMsg, qPrintable(TrayIcon::noTrayMessage({})));
        App app;
        QVERIFY(TrayIcon::noTrayMessage({}).contains(
            QStringLiteral("; open the panel by starting Meterwick again, or with dbus-send")));
        PanelWindow& panel = app.delegate->panel();
        app.world.clock.advance(AppDelegate::kTrayGraceSeconds);
        QTRY_VERIFY(panel.isVisible() && panel.isWindowMode());
        QCOMPARE(panel.howToReopen(), startAgain);
        QCOMPARE(app.delegate->panelAccess().shortcut, QString());

        const auto record = [&app](int key) {
            Shortcut::save(*app.world.defaults, app.services->appSignals(),
                           Shortcut::fromKey(key, Qt::ControlModifier | Qt::AltModifier));
        };
        // Recording lets go of the refused shortcut for a while: still no way back.
        emit app.services->appSignals().shortcutRecording(true);
        QCOMPARE(panel.howToReopen(), startAgain);
        QTest::ignoreMessage(QtInfoMsg,
                             qPrintable(TrayIcon::noTrayMessage(QStringLiteral("Ctrl+Alt+J"))));
        record(Qt::Key_J);
        emit app.services->appSignals().shortcutRecording(false);
        QCOMPARE(panel.howToReopen(),
                 QStringLiteral("Meterwick keeps running when you close this window. Press "
                                "Ctrl+Alt+J to open it again."));

        // Refused again (the warning was given once for that chord).
        QTest::ignoreMessage(QtInfoMsg, qPrintable(TrayIcon::noTrayMessage({})));
        record(Qt::Key_U);
        QCOMPARE(panel.howToReopen(), startAgain);
        QVERIFY(panel.isVisible());
    }

    // Every text that names the shortcut names its key by the layout in use, and names it anew
    // when the user switches to another layout of the keymap: the panel window's note and the
    // log, the settings' recorder and what it says of a refusal (also once the settings are
    // closed and opened again), and the desktop gets the key by its new name.
    void shortcutFollowsASwitchOfLayout_data() {
        QTest::addColumn<bool>("taken");
        QTest::newRow("granted") << false;
        QTest::newRow("held by another program") << true;
    }
    void shortcutFollowsASwitchOfLayout() {
        QFETCH(bool, taken);
        OtherXClient other;
        if (taken) {
            other.grab(KEY_Y, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("CTRL\\+ALT\\+y")));
            QTest::ignoreMessage(QtInfoMsg, qPrintable(TrayIcon::noTrayMessage({})));
        } else {
            QTest::ignoreMessage(QtInfoMsg,
                                 qPrintable(TrayIcon::noTrayMessage(QStringLiteral("Ctrl+Alt+Y"))));
        }
        App app(true, useYKeyOnUsAndGerman);
        PanelWindow& panel = app.delegate->panel();
        app.world.clock.advance(AppDelegate::kTrayGraceSeconds);
        QTRY_VERIFY(panel.isVisible() && panel.isWindowMode());
        const auto note = [](const QString& opener) {
            return QStringLiteral("Meterwick keeps running when you close this window. ") + opener +
                   QStringLiteral(" to open it again.");
        };
        const QString startAgain = note(QStringLiteral("Start Meterwick again"));
        QCOMPARE(panel.howToReopen(),
                 taken ? startAgain : note(QStringLiteral("Press Ctrl+Alt+Y")));

        QPointer<QWidget> settings = openSettings(app);
        QVERIFY(settings);
        settings->findChild<SettingsView*>()->choose(SettingsView::Page::general);
        const auto recorded = [&settings] {
            return settings->findChild<QPushButton*>(QStringLiteral("shortcutRecord"))->text();
        };
        const auto refusal = [&settings] {
            const auto* label = settings->findChild<QLabel*>(QStringLiteral("shortcutRefused"));
            return label->isVisibleTo(settings) ? label->text() : QString();
        };
        const QString takenText = QStringLiteral("Another program already uses Ctrl+Alt+%1.");
        QCOMPARE(recorded(), QStringLiteral("Ctrl+Alt+Y"));
        QCOMPARE(refusal(), taken ? takenText.arg(QLatin1Char('Y')) : QString());

        if (taken) {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("CTRL\\+ALT\\+z")));
        } else {
            QTest::ignoreMessage(QtInfoMsg,
                                 qPrintable(TrayIcon::noTrayMessage(QStringLiteral("Ctrl+Alt+Z"))));
        }
        QVERIFY(X11LayoutSwitch::lockGroup(1));
        QTRY_COMPARE(recorded(), QStringLiteral("Ctrl+Alt+Z"));
        QTRY_COMPARE(refusal(), taken ? takenText.arg(QLatin1Char('Z')) : QString());
        QTRY_COMPARE(panel.howToReopen(),
                     taken ? startAgain : note(QStringLiteral("Press Ctrl+Alt+Z")));
        QCOMPARE(app.delegate->hotKey()->registered()->trigger, QStringLiteral("CTRL+ALT+z"));

        settings->close();
        QTRY_VERIFY(!settings->isVisible());
        QCOMPARE(openSettings(app), settings.data());
        QCOMPARE(recorded(), QStringLiteral("Ctrl+Alt+Z"));
        delete settings;
    }

    // The welcome's last step names what opens the panel where there is no tray, as it is while
    // the step shows: the key by the layout switched to meanwhile, a shortcut the desktop
    // refuses (another program holds it), one it grants.
    void welcomeNamesTheWayBackAsItIsNow() {
        App app(false, useYKeyOnUsAndGerman);
        Onboarding& welcome = *app.delegate->onboarding();
        QTRY_VERIFY(welcome.view() && welcome.window()->isVisible());
        const auto pointer = walkToTheLastStep(welcome);
        const QString anywhere = QStringLiteral(" to open it from anywhere.");
        QCOMPARE(pointer(), noTrayPointer(QStringLiteral("Press Ctrl+Alt+Y"), anywhere));

        const auto record = [&app](int key) {
            Shortcut::save(*app.world.defaults, app.services->appSignals(),
                           Shortcut::fromKey(key, Qt::ControlModifier | Qt::AltModifier));
        };
        OtherXClient other;
        other.grab(KEY_J, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("CTRL\\+ALT\\+j")));
        record(Qt::Key_J);
        QCOMPARE(pointer(), noTrayPointer(QStringLiteral("Start Meterwick again"),
                                          QStringLiteral(" to open it.")));
        record(Qt::Key_K);
        QCOMPARE(pointer(), noTrayPointer(QStringLiteral("Press Ctrl+Alt+K"), anywhere));

        record(Qt::Key_Y);
        QCOMPARE(pointer(), noTrayPointer(QStringLiteral("Press Ctrl+Alt+Y"), anywhere));
        QVERIFY(X11LayoutSwitch::lockGroup(1));
        QTRY_COMPARE(pointer(), noTrayPointer(QStringLiteral("Press Ctrl+Alt+Z"), anywhere));
    }

    // On a Wayland session (here drawing through X11, as on GNOME with Xwayland) a shortcut is
    // one the desktop portal binds, or none: a grab through Xwayland fires only while an X11
    // window has the focus. Without the portal's shortcuts, the welcome's last step, the panel
    // window's note, the General page and the log all say to start Meterwick again and name no
    // key. With them the key is named once the portal is found, and never before: the log's
    // first line, written while the way is still being found out, names none.
    void waylandSessionNamesOnlyABoundKey_data() {
        QTest::addColumn<bool>("portal");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("pointerEnd");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("no portal shortcuts")
            << false << QStringLiteral("Start Meterwick again") << QStringLiteral(" to open it.")
            << QStringLiteral(
                   "This desktop doesn't let apps have a global shortcut. Start "
                   "Meterwick again to open the panel.")
            << QStringList{TrayIcon::noTrayMessage({})};
        QTest::newRow("the portal binds the key")
            << true << QStringLiteral("Press Ctrl+Alt+U")
            << QStringLiteral(" to open it from anywhere.") << QString()
            << QStringList{TrayIcon::noTrayMessage({}),
                           TrayIcon::noTrayMessage(QStringLiteral("Ctrl+Alt+U"))};
    }
    void waylandSessionNamesOnlyABoundKey() {
        QFETCH(bool, portal);
        QFETCH(QString, opener);
        QFETCH(QString, pointerEnd);
        QFETCH(QString, footer);
        QFETCH(QStringList, told);
        FakeShortcutsPortal desktopPortal;
        if (portal) {
            desktopPortal.start();
            desktopPortal.pause();
        }
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        const LoggedLines log(TrayIcon::noTrayMessage({}).section(QLatin1Char(';'), 0, 0));
        App app(false);
        // What the log says once no tray is found, while the portal has not answered yet.
        QTRY_VERIFY(!log.lines().isEmpty());
        QCOMPARE(log.lines().constFirst(), told.constFirst());
        if (portal) {
            desktopPortal.resume();
        }

        Onboarding& welcome = *app.delegate->onboarding();
        QTRY_VERIFY(welcome.view() && welcome.window()->isVisible());
        const auto pointer = walkToTheLastStep(welcome);
        QTRY_COMPARE(pointer(), noTrayPointer(opener, pointerEnd));
        welcome.finishOnboarding();

        // The General page's footer shows once the way is known.
        QPointer<QWidget> settings = openSettings(app);
        QVERIFY(settings);
        settings->findChild<SettingsView*>()->choose(SettingsView::Page::general);
        const QLabel* unavailable = settings->findChild<GeneralPage*>()->shortcutUnavailable();
        QTRY_COMPARE(unavailable->isVisibleTo(settings) ? unavailable->text() : QString(), footer);

        PanelWindow& panel = app.delegate->panel();
        app.world.clock.advance(AppDelegate::kTrayGraceSeconds);
        QTRY_VERIFY(panel.isVisible() && panel.isWindowMode());
        QCOMPARE(panel.howToReopen(),
                 QStringLiteral("Meterwick keeps running when you close this window. ") + opener +
                     QStringLiteral(" to open it again."));
        QCOMPARE(log.lines(), told);
        delete settings;
    }

    // A tray that starts later, or starts again, gets the item offered anew; one that turns up
    // soon after launch keeps the panel from opening as a window.
    void itemRegistersWithALaterTray() {
        App app;
        QCOMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::none);
        startWatcher();
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);
        QVERIFY(registeredItems().contains(app.item().serviceName()));
        // The grace ends on the clock, inside advance(): an opening would be counted there.
        app.world.clock.advance(AppDelegate::kTrayGraceSeconds);
        QCOMPARE(app.delegate->store().panelOpens(), 0);
        QVERIFY(!app.delegate->panel().isVisible());

        stopWatcher();
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::none);
        startWatcher();
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);
        QVERIFY(registeredItems().contains(app.item().serviceName()));
    }

    // A tray that drops the item soon after taking it (GNOME Shell's AppIndicator extension does
    // when the shell is busy) gets it offered again a little later, up to the limit, however it
    // tells of the drop; offered again, the item stays, and neither the panel's window nor the
    // log's line about opening the panel without a tray shows meanwhile, also once the grace
    // after launch is over.
    void droppedItemIsOfferedAgain_data() {
        QTest::addColumn<QStringList>("tray");
        QTest::addColumn<int>("drops");
        QTest::newRow("dropped once, told by its signal")
            << QStringList{"--drop=1", "--announce=signal"} << 1;
        QTest::newRow("dropped once, told by its list")
            << QStringList{"--drop=1", "--announce=list"} << 1;
        QTest::newRow("dropped once, named with its path")
            << QStringList{"--drop=1", "--names=path"} << 1;
        QTest::newRow("dropped before the tray answered")
            << QStringList{"--drop=1", "--before-answer"} << 1;
        QTest::newRow("dropped as often as it is offered again")
            << QStringList{QStringLiteral("--drop=%1").arg(StatusNotifierItem::kReoffers),
                           "--announce=both"}
            << StatusNotifierItem::kReoffers;
    }
    void droppedItemIsOfferedAgain() {
        QFETCH(QStringList, tray);
        QFETCH(int, drops);
        startWatcher(tray);
        const LoggedLines log(QStringLiteral("Meterwick: "));
        App app;
        for (int offer = 1; offer <= drops; ++offer) {
            QCOMPARE(heardTheTray(app, offer), QString());
            QVERIFY(!app.item().registered() && !app.item().refused());
            QCOMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::none);
            QVERIFY(app.delegate->panelAccess().tray);
            app.world.clock.advance(StatusNotifierItem::kReofferDelaySeconds);
        }
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);
        QVERIFY(registeredItems().join(QLatin1Char(' ')).contains(app.item().serviceName()));

        app.world.clock.advance(AppDelegate::kTrayGraceSeconds +
                                StatusNotifierItem::kReofferDelaySeconds);
        QCOMPARE(heardTheTray(app, drops + 1), QString());
        QVERIFY(app.item().registered());
        QVERIFY(!app.delegate->panel().isVisible());
        QCOMPARE(app.delegate->store().panelOpens(), 0);
        QCOMPARE(log.lines(), QStringList());
    }

    // A tray that drops the item every time it is offered keeps it out after the last new offer,
    // one that refuses it at once: then the panel opens as a window and the log says how to open
    // it, as where no tray is.
    void itemTheTrayWontKeep_data() {
        QTest::addColumn<QStringList>("tray");
        QTest::addColumn<int>("offers");
        QTest::newRow("dropped every time")
            << QStringList{"--drop=always", "--announce=both"} << StatusNotifierItem::kReoffers + 1;
        QTest::newRow("refused") << QStringList{"--refuse"} << 1;
    }
    void itemTheTrayWontKeep() {
        QFETCH(QStringList, tray);
        QFETCH(int, offers);
        startWatcher(tray);
        const LoggedLines log(QStringLiteral("Meterwick: "));
        App app;
        PanelWindow& panel = app.delegate->panel();
        for (int offer = 1; offer < offers; ++offer) {
            QCOMPARE(heardTheTray(app, offer), QString());
            QVERIFY(!app.item().refused());
            app.world.clock.advance(StatusNotifierItem::kReofferDelaySeconds);
        }
        QCOMPARE(heardTheTray(app, offers), QString());
        QVERIFY(app.item().refused());
        QVERIFY(!app.delegate->panelAccess().tray);
        QVERIFY(!panel.isVisible());
        app.world.clock.advance(AppDelegate::kTrayGraceSeconds);
        QTRY_VERIFY(panel.isVisible() && panel.isWindowMode());
        QCOMPARE(app.delegate->store().panelOpens(), 1);
        QCOMPARE(log.lines(),
                 QStringList{TrayIcon::itemNotKeptMessage(QStringLiteral("Ctrl+Alt+U"))});

        // No more offers to that tray.
        app.world.clock.advance(StatusNotifierItem::kReofferDelaySeconds * 2);
        QCOMPARE(heardTheTray(app, offers), QString());
    }

    // Only the tray's own word about the item counts: not another program's, sending the tray's
    // signal or list from the tray's path (to everyone, or to us alone), nor the tray's word
    // about another item.
    void onlyTheTraySaysTheItemIsGone_data() {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("toUsAlone");
        QTest::newRow("another program's signal, to everyone") << "signal" << false;
        QTest::newRow("another program's signal, to us alone") << "signal" << true;
        QTest::newRow("another program's list without the item") << "list" << false;
        QTest::newRow("the tray's signal about another item") << "another item" << false;
    }
    void onlyTheTraySaysTheItemIsGone() {
        QFETCH(QString, sent);
        QFETCH(bool, toUsAlone);
        startWatcher({QStringLiteral("--announce=both")});
        App app;
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);
        QCOMPARE(heardTheTray(app, 1), QString());

        QDBusConnection other =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
        if (sent == QLatin1String("another item")) {
            const QString name = QStringLiteral("org.kde.StatusNotifierItem-other-1");
            QVERIFY(other.registerService(name));
            QDBusMessage offer = QDBusMessage::createMethodCall(
                kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                QStringLiteral("RegisterStatusNotifierItem"));
            offer << name;
            QCOMPARE(other.call(offer).type(), QDBusMessage::ReplyMessage);
            QVERIFY(other.unregisterService(name));
            QTRY_VERIFY(!registeredItems().contains(name));
        } else {
            const bool signal = sent == QLatin1String("signal");
            const QString path = QStringLiteral("/StatusNotifierWatcher");
            const QString interface =
                signal ? kWatcher : QStringLiteral("org.freedesktop.DBus.Properties");
            const QString member = signal ? QStringLiteral("StatusNotifierItemUnregistered")
                                          : QStringLiteral("PropertiesChanged");
            QDBusMessage message = toUsAlone ? QDBusMessage::createTargetedSignal(
                                                   bus().baseService(), path, interface, member)
                                             : QDBusMessage::createSignal(path, interface, member);
            if (signal) {
                message << app.item().serviceName();
            } else {
                message << kWatcher
                        << QVariantMap{{QStringLiteral("RegisteredStatusNotifierItems"),
                                        QStringList()}}
                        << QStringList();
            }
            QVERIFY(other.send(message));
            // Answered only once the bus has passed the signal on.
            other.interface()->isServiceRegistered(kWatcher);
        }
        // The other item's offer counts too.
        const int offers = sent == QLatin1String("another item") ? 2 : 1;
        QCOMPARE(heardTheTray(app, offers), QString());
        QVERIFY(app.item().registered());
        QCOMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);

        app.world.clock.advance(AppDelegate::kTrayGraceSeconds +
                                StatusNotifierItem::kReofferDelaySeconds);
        QCOMPARE(heardTheTray(app, offers), QString());
        QVERIFY(!app.delegate->panel().isVisible());
        QDBusConnection::disconnectFromBus(QStringLiteral("other"));
    }

    // The item names its menu; a host reads the rows over D-Bus and a row chosen there does what
    // it says (a tool's row focuses the tool). A host that shows no menu of its own asks the
    // item to show it.
    void menuOverDBus() {
        startWatcher();
        App app;
        UsageStore& store = app.delegate->store();
        store.setMenuBarStyle(MenuBarStyle::oneTool);
        StoreTestKit::setLimits(store, QStringLiteral("claude"),
                                {StoreTestKit::bar(QStringLiteral("five_hour"), 42)});
        StoreTestKit::setLimits(store, QStringLiteral("codex"),
                                {StoreTestKit::bar(QStringLiteral("primary"), 95)});
        QTRY_COMPARE_WITH_TIMEOUT(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier,
                                  kLoadedWait);
        const QByteArray path = dbusSend(
            {QStringLiteral("--print-reply"), QStringLiteral("--dest=") + app.item().serviceName(),
             StatusNotifierItem::kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties.Get"),
             QStringLiteral("string:org.kde.StatusNotifierItem"), QStringLiteral("string:Menu")});
        QVERIFY2(path.contains("/MenuBar"), path.constData());

        // Read as a host does, from another connection, without blocking our own loop.
        QDBusConnection host =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"));
        auto call = [&](const QString& method, const QVariantList& arguments) {
            QDBusMessage message =
                QDBusMessage::createMethodCall(app.item().serviceName(), QStringLiteral("/MenuBar"),
                                               QStringLiteral("com.canonical.dbusmenu"), method);
            message.setArguments(arguments);
            return host.asyncCall(message);
        };
        QTRY_VERIFY_WITH_TIMEOUT(app.delegate->trayIcon()->menu().size() == 8, kLoadedWait);
        QDBusPendingReply<uint, DBusMenuLayoutItem> layout =
            call(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        QTRY_VERIFY_WITH_TIMEOUT(layout.isFinished(), kLoadedWait);
        QVERIFY2(layout.isValid(), qPrintable(layout.error().message()));
        const DBusMenuLayoutItem root = layout.argumentAt<1>();
        QCOMPARE(root.properties.value(QStringLiteral("children-display")).toString(),
                 QStringLiteral("submenu"));
        QStringList labels;
        int codexRow = -1;
        for (const DBusMenuLayoutItem& row : root.children) {
            const QString label = row.properties.value(QStringLiteral("label")).toString();
            labels.append(row.properties.value(QStringLiteral("type")).toString() ==
                                  QLatin1String("separator")
                              ? QStringLiteral("-")
                              : label);
            if (label == QLatin1String("Codex")) {
                codexRow = row.id;
                QCOMPARE(row.properties.value(QStringLiteral("toggle-type")).toString(),
                         QStringLiteral("checkmark"));
                QCOMPARE(row.properties.value(QStringLiteral("toggle-state")).toInt(), 1);
            }
        }
        QCOMPARE(labels, (QStringList{"Open Meterwick", "Refresh Now", "-", "Claude Code", "Codex",
                                      "-", "Settings…", "Quit Meterwick"}));

        // xfce4-panel sends its clicks as a group of one.
        const int claudeRow = root.children.at(3).id;
        const QList<DBusMenuEvent> group{
            {claudeRow, QStringLiteral("clicked"), QDBusVariant(0), 0u}};
        QDBusPendingCall clicked = call(QStringLiteral("EventGroup"), {QVariant::fromValue(group)});
        QTRY_VERIFY_WITH_TIMEOUT(clicked.isFinished(), kLoadedWait);
        QTRY_COMPARE_WITH_TIMEOUT(store.focusedTool(),
                                  std::optional<QString>(QStringLiteral("claude")), kLoadedWait);
        QVERIFY(codexRow > 0);

        clicked =
            call(QStringLiteral("Event"), {int(StatusItem::openRow), QStringLiteral("clicked"),
                                           QVariant::fromValue(QDBusVariant(QString())), 0u});
        QTRY_VERIFY_WITH_TIMEOUT(app.delegate->panel().isVisible(), kLoadedWait);
        app.delegate->panel().hide();

        // A host without menus of its own: the item shows it where the host says. Whether it
        // is still open when the call has been answered is no part of that: under load it was
        // seen closed again straight after it opened.
        QMenu* menu = app.delegate->trayIcon()->contextMenu();
        QSignalSpy shown(menu, &QMenu::aboutToShow);
        callItem(app, QStringLiteral("ContextMenu"),
                 {QStringLiteral("int32:600"), QStringLiteral("int32:10")});
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, kLoadedWait);
        QVERIFY(!app.delegate->panel().isVisible());
        menu->hide();
        QDBusConnection::disconnectFromBus(QStringLiteral("host"));
    }

    // Scrolling over the item switches between the session and the weekly numbers.
    void scrollOverTheItem() {
        startWatcher();
        App app;
        UsageStore& store = app.delegate->store();
        store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);

        callItem(app, QStringLiteral("Scroll"),
                 {QStringLiteral("int32:120"), QStringLiteral("string:vertical")});
        QTRY_VERIFY(store.menuShowsWeek());
        QCOMPARE(app.world.defaults->boolean(QStringLiteral("menuShowsWeek")),
                 std::optional<bool>(true));
    }

    // With no tray at all the application stays usable: the openPanel signal opens the panel
    // (and never closes it), the refresh signal refreshes, the hot key opens and closes it.
    void signalsWithoutATray() {
        App app;
        QCOMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::none);
        PanelWindow& panel = app.delegate->panel();

        dbusSend({QStringLiteral("--type=signal"), QStringLiteral("/"),
                  QStringLiteral("com.dalvorne.quorbit.openPanel")});
        QTRY_VERIFY(panel.isVisible());
        QCOMPARE(app.delegate->store().panelOpens(), 1);

        QTRY_VERIFY(!app.delegate->store().checking());
        const int readsBefore = app.readers->reads();
        dbusSend({QStringLiteral("--type=signal"), QStringLiteral("/"),
                  QStringLiteral("com.dalvorne.quorbit.openPanel")});
        dbusSend({QStringLiteral("--type=signal"), QStringLiteral("/"),
                  QStringLiteral("com.dalvorne.quorbit.refresh")});
        QTRY_VERIFY(app.readers->reads() > readsBefore);
        QVERIFY(panel.isVisible());
        QCOMPARE(app.delegate->store().panelOpens(), 1);

        // The hot key toggles: it closes what the signal opened, then opens it again.
        app.delegate->hotKey()->press();
        QTRY_VERIFY(!panel.isVisible());
        app.delegate->hotKey()->press();
        QTRY_VERIFY(panel.isVisible());
        QCOMPARE(app.delegate->store().panelOpens(), 2);
    }

    // A new Google sign-in reads Antigravity's numbers once, wherever it was started: with the
    // settings open and Antigravity's card closed, from the welcome, or with no window left.
    void googleSignInIsReadWherever_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("settings, Antigravity's card closed") << "settings";
        QTest::newRow("the welcome's tools step") << "welcome";
        QTest::newRow("no window") << "none";
    }
    void googleSignInIsReadWherever() {
        QFETCH(QString, window);
        App app(window != "welcome", {}, true);
        UsageStore& store = app.delegate->store();
        QPointer<QWidget> settings;
        if (window == "settings") {
            SettingsServices services;
            services.google = &app.services->antigravityGoogle();
            services.appSignals = &app.services->appSignals();
            settings = showSettings(store, services);
            QTRY_VERIFY(settings->isVisible());
        } else if (window == "welcome") {
            QTRY_VERIFY(app.delegate->onboarding()->view());
            app.delegate->onboarding()->view()->next();
        }
        QTRY_VERIFY(app.readerCalls.contains("antigravity") && !store.refreshing());
        const auto reads = [&app] {
            return app.readerCalls.count("antigravity");
        };
        const qsizetype before = reads();

        emit app.services->antigravityGoogle().antigravityGoogleChanged();
        QTRY_COMPARE(reads(), before + 1);
        QTRY_VERIFY(!store.refreshing());
        QCOMPARE(reads(), before + 1);
        delete settings;
    }

    // The first start opens the welcome; finishing it is remembered. The alert switches get
    // their defaults at launch.
    void welcomeOnTheFirstStart() {
        App app(false);
        QCOMPARE(app.world.defaults->boolean(QStringLiteral("alertAt80")),
                 std::optional<bool>(true));
        Onboarding* onboarding = app.delegate->onboarding();
        QVERIFY(onboarding->window());
        QTRY_VERIFY(onboarding->window()->isVisible());

        onboarding->finishOnboarding();
        QCOMPARE(app.world.defaults->boolean(QStringLiteral("onboardingDone")),
                 std::optional<bool>(true));
        QTRY_VERIFY(!onboarding->window());
    }

    // While the welcome is open on a first start nothing leaves the machine: not the tools'
    // icons from the favicon service (left at its real address), not the cloud database's
    // remote rules. Once the welcome is finished, both go out.
    void firstStartContactsNothingBeforeTheWelcome() {
        RecordingProxy proxy;
        FakeCloudService cloud;
        App app(false, [&cloud](Defaults& defaults) {
            defaults.remove(QStringLiteral("serviceAddress.faviconService"));
            cloud.configure(defaults);
        });
        Onboarding* onboarding = app.delegate->onboarding();
        QTRY_VERIFY(onboarding->window() && onboarding->window()->isVisible());
        QTRY_VERIFY(!app.readerCalls.isEmpty() && !app.delegate->store().refreshing());
        // A download or request that was started is still under way (counted by the icon cache,
        // or its reply unfinished) until its answer is in, and the answer comes only after the
        // proxy or the cloud service has recorded it: with none under way and none recorded,
        // none was started.
        QCOMPARE(app.delegate->iconCache()->pending(), 0);
        QCOMPARE(app.world.requestsUnderWay(), 0);
        QCOMPARE(proxy.requests(), QStringList());
        QCOMPARE(cloud.server.requests().size(), 0);

        onboarding->finishOnboarding();
        QCOMPARE(app.delegate->iconCache()->pending(), 5);
        // The engine gives up on the host after the first refusal; one is enough to tell.
        QTRY_VERIFY(!proxy.requests().isEmpty());
        QCOMPARE(proxy.requests().constFirst(),
                 QStringLiteral("CONNECT www.google.com:443 HTTP/1.1"));
        app.delegate->store().refresh();
        QTRY_COMPARE(cloud.requests(QStringLiteral("records/lookup")).size(), 1);
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
