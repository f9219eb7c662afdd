#include "AppHarness.h"
#include "RealWindowManager.h"
#include "XTestPointer.h"
#include "platform/linux/X11WindowState.h"
#include "services/HotKey.h"
#include "ui/onboarding/Onboarding.h"
#include "ui/panel/PanelPlace.h"
#include "ui/panel/PanelWindow.h"

#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>

namespace {

// Delivers a focus event to `window` through the X server, as the server delivers its own: what
// Qt and the application see is the exact sequence a test sends, whatever the timing.
void sendFocus(WId window, uint8_t type, uint8_t mode,
               uint8_t detail = XCB_NOTIFY_DETAIL_NONLINEAR) {
    xcb_connection_t* x =
        qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_focus_in_event_t event{};
    event.response_type = type;
    event.detail = detail;
    event.event = xcb_window_t(window);
    event.mode = mode;
    xcb_send_event(x, 0, xcb_window_t(window), XCB_EVENT_MASK_FOCUS_CHANGE,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(x);
}

QString describe(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

}  // namespace

// The panel on a desktop without a tray, under a real window manager: the window it opens as,
// and the popups after it.
class WindowModeTest : public QObject {
    Q_OBJECT

private:
    RealWindowManager manager_;
    FakeTray tray_;

private slots:
    void initTestCase() { manager_.start(); }
    void cleanupTestCase() { manager_.stop(); }
    void cleanup() { tray_.stop(); }

    // Without a tray the panel opens as a window, a few seconds after a start and after the
    // welcome of a first start (never over it): framed by the window manager, the frame whole
    // inside the work area. The window and the line the log gets name the shortcut that opens
    // the panel again.
    void windowWithoutATray_data() {
        QTest::addColumn<bool>("onboarded");
        QTest::newRow("a first start, once the welcome is finished") << false;
        QTest::newRow("a later start") << true;
    }
    void windowWithoutATray() {
        QFETCH(bool, onboarded);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("Ctrl\\+Alt\\+U")));
        App app(onboarded);
        PanelWindow& panel = app.delegate->panel();
        if (!onboarded) {
            Onboarding& welcome = *app.delegate->onboarding();
            QTRY_VERIFY(welcome.window() && welcome.window()->isVisible());
            app.world.clock.advance(AppDelegate::kTrayGraceSeconds);
            QCoreApplication::processEvents();
            QVERIFY(!panel.isVisible());
            welcome.finishOnboarding();
        }
        app.world.clock.advance(AppDelegate::kTrayGraceSeconds);
        QTRY_VERIFY(panel.isVisible());
        QVERIFY(panel.isWindowMode());
        // Once the window manager has taken it in (framed and placed it), where it stands.
        QTRY_VERIFY(RealWindowManager::managedAsShown(panel.winId()));
        QTRY_VERIFY(RealWindowManager::frame(panel.winId()).height() > panel.height());
        const QRect frame = RealWindowManager::frame(panel.winId());
        const QRect area = RealWindowManager::workArea();
        QVERIFY2(
            area.contains(frame),
            qPrintable(
                QStringLiteral("frame %1, work area %2").arg(describe(frame), describe(area))));
        QVERIFY2(panel.howToReopen().contains(QStringLiteral("Ctrl+Alt+U")),
                 qPrintable(panel.howToReopen()));
    }

    // The popup closes once the server gives the focus to another window, and only then.
    void popupClosesWhenTheFocusGoesElsewhere() {
        App app;
        PanelWindow& panel = app.delegate->panel();
        QSignalSpy dismissed(&panel, &PanelWindow::dismissed);
        app.delegate->hotKey()->press();
        QTRY_VERIFY(panel.isVisible() && X11WindowState::hasInputFocus(panel));
        QCoreApplication::processEvents();
        QVERIFY(panel.isVisible());

        QWidget elsewhere;
        elsewhere.resize(200, 100);
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY(!panel.isVisible());
        QCOMPARE(dismissed.count(), 1);
        QVERIFY(!panel.isWindowMode());
    }

    // Qt takes one of our windows' losing the focus for the application's losing it when no
    // window of ours gets the focus within its wait (100 ms), and then deactivates the popup that
    // has it: the popup stays open for as long as the server keeps the focus on it. Either
    // sequence that makes Qt's wait run out while the popup has the server's focus: a grab that
    // holds the keyboard a while (a global shortcut's key held down), or another window of ours
    // losing the focus after the popup took it.
    void popupOutlastsQtsWaitForTheFocus_data() {
        QTest::addColumn<bool>("grab");
        QTest::newRow("a grab holds the keyboard past Qt's wait") << true;
        QTest::newRow("another window of ours loses the focus") << false;
    }
    void popupOutlastsQtsWaitForTheFocus() {
        QFETCH(bool, grab);
        App app;
        PanelWindow& panel = app.delegate->panel();
        QWidget other;
        other.resize(200, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QSignalSpy dismissed(&panel, &PanelWindow::dismissed);
        app.delegate->hotKey()->press();
        QTRY_VERIFY(panel.isActiveWindow() && X11WindowState::hasInputFocus(panel));

        constexpr uint8_t kAltKey = 64;
        if (grab) {
            // The key's grab is on the root window, an ancestor of the popup's, and lasts while
            // the key is held.
            XTestPointer::fake(XCB_KEY_PRESS, kAltKey);
            sendFocus(panel.winId(), XCB_FOCUS_OUT, XCB_NOTIFY_MODE_GRAB,
                      XCB_NOTIFY_DETAIL_ANCESTOR);
        } else {
            sendFocus(other.winId(), XCB_FOCUS_OUT, XCB_NOTIFY_MODE_NORMAL);
        }
        // Qt's wait runs out; the popup's judgement takes one more turn of the event loop.
        QTRY_VERIFY(!panel.isActiveWindow());
        QCoreApplication::processEvents();
        QVERIFY(panel.isVisible());
        QCOMPARE(dismissed.count(), 0);
        QVERIFY(X11WindowState::hasInputFocus(panel));
        // The grab's end gives the focus back, and Qt takes it for the popup again.
        if (grab) {
            sendFocus(panel.winId(), XCB_FOCUS_IN, XCB_NOTIFY_MODE_UNGRAB,
                      XCB_NOTIFY_DETAIL_ANCESTOR);
            XTestPointer::fake(XCB_KEY_RELEASE, kAltKey);
            QTRY_VERIFY(panel.isActiveWindow());
            QVERIFY(panel.isVisible());
        }
    }

    // Every popup after the window mode is a popup again: no taskbar or pager entry, at its
    // place, however the window went (its close button, the shortcut that toggles the panel, the
    // click on a tray that turned up late and took over).
    void popupsAfterTheWindow_data() {
        QTest::addColumn<bool>("closeButton");
        QTest::addColumn<bool>("lateTray");
        QTest::newRow("closed with its button, then the shortcut") << true << false;
        QTest::newRow("the shortcut, twice") << false << false;
        QTest::newRow("a tray that comes late, then its clicks") << false << true;
    }
    void popupsAfterTheWindow() {
        QFETCH(bool, closeButton);
        QFETCH(bool, lateTray);
        App app;
        PanelWindow& panel = app.delegate->panel();
        app.world.clock.advance(AppDelegate::kTrayGraceSeconds);
        QTRY_VERIFY(panel.isVisible() && panel.isWindowMode());
        const WId windowId = panel.winId();
        QTRY_VERIFY(RealWindowManager::managedAsShown(windowId));

        const QRect available = panel.screen()->availableGeometry();
        const QPoint click(available.right() - 40, available.top() + 5);
        const auto open = [&] {
            if (lateTray) {
                clickItem(app, QStringLiteral("Activate"), click, HostPixels::device);
            } else {
                app.delegate->hotKey()->press();
            }
        };
        if (lateTray) {
            tray_.start();
            QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);
        }
        if (closeButton) {
            panel.close();
        } else {
            // What opens the panel closes the window that is open.
            open();
        }
        QTRY_VERIFY(!panel.isVisible());
        QTRY_VERIFY(!RealWindowManager::managedAsShown(windowId));

        QSignalSpy dismissed(&panel, &PanelWindow::dismissed);
        for (int opening = 1; opening <= 2; ++opening) {
            open();
            QTRY_VERIFY2(panel.isVisible(), qPrintable(QString::number(opening)));
            QVERIFY(!panel.isWindowMode());
            // Once the window manager has taken it in, where it put it and the states it holds.
            QTRY_VERIFY2(RealWindowManager::managedAsShown(panel.winId()),
                         qPrintable(QStringLiteral("opening %1: %2, dismissed %3 times")
                                        .arg(opening)
                                        .arg(panel.isVisible() ? "shown" : "hidden")
                                        .arg(dismissed.count())));
            const QPoint place = PanelPlace::position(
                panel.size(), available, lateTray ? std::optional<QPoint>(click) : std::nullopt);
            QTRY_VERIFY2(RealWindowManager::geometry(panel.winId()).topLeft() == place,
                         qPrintable(QStringLiteral("opening %1 at %2, its place %3,%4")
                                        .arg(opening)
                                        .arg(describe(RealWindowManager::geometry(panel.winId())))
                                        .arg(place.x())
                                        .arg(place.y())));
            const auto skips = [&] {
                const QStringList states = RealWindowManager::states(panel.winId());
                return states.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")) &&
                       states.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"));
            };
            QTRY_VERIFY2(
                skips(),
                qPrintable(
                    QStringLiteral("opening %1: %2")
                        .arg(opening)
                        .arg(RealWindowManager::states(panel.winId()).join(QLatin1Char(' ')))));
            panel.hide();
            QTRY_VERIFY(!panel.isVisible());
            QTRY_VERIFY(!RealWindowManager::managedAsShown(panel.winId()));
            // A tray click this soon after the panel closed is taken for the click that closed it.
            app.world.clock.advance(1);
        }
    }
};

QTEST_MAIN(WindowModeTest)
#include "tst_windowmode.moc"
