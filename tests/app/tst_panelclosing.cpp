#include "AppHarness.h"
#include "XTestPointer.h"
#include "platform/linux/X11PressWatch.h"
#include "platform/linux/X11WindowState.h"
#include "services/HotKey.h"
#include "ui/panel/PanelWindow.h"

#include <QScreen>
#include <QSignalSpy>

namespace {

// How a tray host tells of a click on the item: on the button's release (xfce4-panel, Plasma),
// or on the second press of a double click (GNOME's AppIndicator extension; its single click
// opens a menu).
enum class Host { activatesOnRelease, activatesOnDoubleClick };

constexpr uint8_t kLeft = 1;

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
        app.delegate->hotKey()->press();
        QTRY_VERIFY(panel.isVisible());
        QTRY_VERIFY(panel.windowHandle() && panel.windowHandle()->isExposed());
        QTRY_VERIFY(X11WindowState::hasInputFocus(panel));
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
