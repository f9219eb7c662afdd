#include "AppHarness.h"
#include "FakeGnomeShell.h"
#include "XTestPointer.h"
#include "platform/linux/X11PressWatch.h"
#include "platform/linux/X11WindowState.h"
#include "services/HotKey.h"
#include "ui/panel/PanelWindow.h"

#include <QScreen>
#include <QSignalSpy>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// How a tray host tells of a click on the item: on the button's release (xfce4-panel, Plasma),
// or on the second press of a double click (GNOME's AppIndicator extension; its single click
// opens a menu).
enum class Host { activatesOnRelease, activatesOnDoubleClick };

constexpr uint8_t kLeft = 1;

// Another program on the X server taking the keyboard with a grab, as a desktop's shell does: on
// a window of its own (GNOME Shell's overview, a desktop's menu) or on the root window (a global
// shortcut's key, while it is held).
class KeyboardGrab {
public:
    enum class On { ownWindow, rootWindow };

    explicit KeyboardGrab(On on) : x_(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
        xcb_window_t window = screen->root;
        if (on == On::ownWindow) {
            // Out of any window manager's hands, and viewable as a grab needs.
            window = xcb_generate_id(x_);
            const uint32_t overrideRedirect = 1;
            xcb_create_window(x_, XCB_COPY_FROM_PARENT, window, screen->root, -10, -10, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                              XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
            xcb_map_window(x_, window);
        }
        std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
            xcb_grab_keyboard_reply(x_,
                                    xcb_grab_keyboard(x_, 0, window, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr),
            &std::free);
        held_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    ~KeyboardGrab() { xcb_disconnect(x_); }

    bool held() const { return held_; }

private:
    xcb_connection_t* x_;
    bool held_ = false;
};

}  // namespace

// The open panel closing on presses outside it, under Xvfb with a tray of our own; presses are
// made through XTEST and activations come as a host sends them. Time as the application counts
// it is the fake clock's: a held button holds it for as long as the test says.
class PanelClosingTest : public QObject {
    Q_OBJECT

private:
    FakeTray tray_;
    // Every press as the application's own watches hear it: what the test waits on.
    std::unique_ptr<X11PressWatch> ears_;
    std::unique_ptr<QSignalSpy> heard_;

    // Presses the left button where the pointer is and waits until the application has heard it.
    void pressLeft() {
        const qsizetype before = heard_->count();
        XTestPointer::press(kLeft);
        QTRY_COMPARE(heard_->count(), before + 1);
        // What the application's watches made of it, told from the event loop, has run too.
        QCoreApplication::processEvents();
    }

    // The user's click on the item at `where`, the button held for `hold` seconds, and the
    // host's activation for it.
    void clickItemAs(App& app, Host host, QPoint where, double hold) {
        XTestPointer::moveTo(where);
        pressLeft();
        app.world.clock.advance(hold);
        XTestPointer::release(kLeft);
        if (host == Host::activatesOnDoubleClick) {
            app.world.clock.advance(0.15);
            pressLeft();
            XTestPointer::release(kLeft);
        }
        // Answered once the application has handled it.
        clickItem(app, QStringLiteral("Activate"), where, HostPixels::device);
    }

    // Opens the panel with the shortcut and waits until it has the X server's focus.
    static void openWithTheShortcut(PanelWindow& panel, App& app) {
        app.delegate->hotKey()->press();
        QTRY_VERIFY(panel.isVisible());
        QTRY_VERIFY(panel.windowHandle() && panel.windowHandle()->isExposed());
        QTRY_VERIFY(X11WindowState::hasInputFocus(panel));
    }

private slots:
    void initTestCase() {
        ears_ = X11PressWatch::attach();
        QVERIFY(ears_ != nullptr);
        heard_ = std::make_unique<QSignalSpy>(ears_.get(), &X11PressWatch::pressed);
        ears_->start();
    }
    void cleanupTestCase() {
        heard_.reset();
        ears_.reset();
    }
    void cleanup() { tray_.stop(); }

    // A press on the item closes the open panel at once, and the activation the host sends for
    // that click never opens it again, however long the button was held: a new click, even a
    // moment later, does. A click on the item right after a press elsewhere closed the panel is
    // such a new click.
    void clickOnTheItemClosesIt_data() {
        QTest::addColumn<Host>("host");
        QTest::addColumn<double>("hold");  // seconds the closing click's button is held
        QTest::addColumn<bool>("closedElsewhere");
        QTest::newRow("quick click") << Host::activatesOnRelease << 0.1 << false;
        QTest::newRow("click held 0.5 s") << Host::activatesOnRelease << 0.5 << false;
        QTest::newRow("click held 3 s") << Host::activatesOnRelease << 3.0 << false;
        QTest::newRow("double click") << Host::activatesOnDoubleClick << 0.05 << false;
        QTest::newRow("press on the desktop, then a click on the item")
            << Host::activatesOnRelease << 0.1 << true;
        QTest::newRow("press on the desktop, then a double click on the item")
            << Host::activatesOnDoubleClick << 0.05 << true;
    }
    void clickOnTheItemClosesIt() {
        QFETCH(Host, host);
        QFETCH(double, hold);
        QFETCH(bool, closedElsewhere);
        tray_.start();
        App app;
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);
        PanelWindow& panel = app.delegate->panel();
        const QRect logical = QGuiApplication::primaryScreen()->geometry();
        // On a bar along the bottom.
        const QPoint item(logical.width() * 9 / 10, logical.bottom() - 5);
        const QPoint desktop(logical.width() / 8, logical.height() / 3);

        clickItemAs(app, host, item, 0.05);
        QTRY_VERIFY(panel.isVisible());
        QTRY_VERIFY(panel.windowHandle() && panel.windowHandle()->isExposed());
        QTRY_VERIFY(X11WindowState::hasInputFocus(panel));
        QVERIFY(!panel.frameGeometry().contains(item));
        app.world.clock.advance(1);

        if (closedElsewhere) {
            XTestPointer::moveTo(desktop);
            pressLeft();
            XTestPointer::release(kLeft);
            QTRY_VERIFY(!panel.isVisible());
            app.world.clock.advance(0.1);
        } else {
            QSignalSpy dismissed(&panel, &PanelWindow::dismissed);
            clickItemAs(app, host, item, hold);
            QCoreApplication::processEvents();
            // Closed by the press itself, not by the activation.
            QCOMPARE(dismissed.count(), 1);
            QVERIFY2(!panel.isVisible(), "opened again by the click that closed it");
            app.world.clock.advance(1);
        }
        clickItemAs(app, host, item, 0.05);
        QTRY_VERIFY2(panel.isVisible(), "a new click on the item left it closed");
        panel.hide();
        QTRY_VERIFY(!app.delegate->store().refreshing());
    }

    // The open panel closes when another program takes the keyboard with a grab and keeps it,
    // while the X server's focus stays on the panel, as GNOME Shell's overview does however it
    // is opened: on a window of its own (with the Super key), or on the root window past the
    // keys that opened it (with Super+A). A global shortcut's grab, on the root window while its
    // key is held, leaves it open.
    void closesWhenTheKeyboardIsTakenAway_data() {
        QTest::addColumn<KeyboardGrab::On>("on");
        QTest::newRow("a window of its own") << KeyboardGrab::On::ownWindow;
        QTest::newRow("the root window, no key held") << KeyboardGrab::On::rootWindow;
    }
    void closesWhenTheKeyboardIsTakenAway() {
        QFETCH(KeyboardGrab::On, on);
        App app;
        PanelWindow& panel = app.delegate->panel();
        QSignalSpy dismissed(&panel, &PanelWindow::dismissed);
        openWithTheShortcut(panel, app);
        // A press on the panel's own edge is heard after whatever the grab made the panel hear;
        // what the panel made of that is judged a turn of the event loop later.
        const auto heardSoFar = [&] {
            XTestPointer::moveTo(panel.frameGeometry().topLeft());
            pressLeft();
            XTestPointer::release(kLeft);
            QCoreApplication::processEvents();
        };

        constexpr uint8_t kAltKey = 64;
        XTestPointer::fake(XCB_KEY_PRESS, kAltKey);
        {
            KeyboardGrab shortcut(KeyboardGrab::On::rootWindow);
            QVERIFY(shortcut.held());
            heardSoFar();
            QVERIFY(panel.isVisible());
        }
        XTestPointer::fake(XCB_KEY_RELEASE, kAltKey);
        heardSoFar();
        QVERIFY(panel.isVisible());

        KeyboardGrab overview(on);
        QVERIFY(overview.held());
        QTRY_VERIFY(!panel.isVisible());
        QCOMPARE(dismissed.count(), 1);
        QTRY_VERIFY(!app.delegate->store().refreshing());
    }

    // GNOME Shell's overview (the Super key, Activities) takes the keyboard and pointer without
    // moving the focus off the panel; on Wayland nothing but the shell's own announcement tells
    // of it, and the open panel closes on that.
    void closesWhenTheShellOpensItsOverview() {
        FakeGnomeShell shell;
        QVERIFY(shell.ready());
        App app;
        PanelWindow& panel = app.delegate->panel();
        QSignalSpy dismissed(&panel, &PanelWindow::dismissed);
        openWithTheShortcut(panel, app);

        shell.setOverviewActive(true);
        QTRY_VERIFY(!panel.isVisible());
        QCOMPARE(dismissed.count(), 1);
        QTRY_VERIFY(!app.delegate->store().refreshing());
    }

    // Turning the wheel outside the open panel scrolls whatever is there and leaves the panel
    // open, as a popover stays; a press of a button then closes it.
    void wheelLeavesItOpen_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("up") << 4;
        QTest::newRow("down") << 5;
        QTest::newRow("left") << 6;
        QTest::newRow("right") << 7;
    }
    void wheelLeavesItOpen() {
        QFETCH(int, button);
        App app;
        PanelWindow& panel = app.delegate->panel();
        QSignalSpy dismissed(&panel, &PanelWindow::dismissed);
        openWithTheShortcut(panel, app);
        const QRect logical = QGuiApplication::primaryScreen()->geometry();
        const QPoint desktop(logical.width() / 8, logical.height() * 7 / 8);
        QVERIFY(!panel.frameGeometry().contains(desktop));

        XTestPointer::click(desktop, uint8_t(button));
        // A press on the panel's own edge comes after the turn, and is heard after it.
        XTestPointer::moveTo(panel.frameGeometry().topLeft());
        pressLeft();
        XTestPointer::release(kLeft);
        QVERIFY(panel.isVisible());
        QCOMPARE(dismissed.count(), 0);

        XTestPointer::click(desktop, kLeft);
        QTRY_VERIFY(!panel.isVisible());
        QCOMPARE(dismissed.count(), 1);
        QTRY_VERIFY(!app.delegate->store().refreshing());
    }
};

QTEST_MAIN(PanelClosingTest)
#include "tst_panelclosing.moc"
