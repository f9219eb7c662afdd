#include "AppHarness.h"
#include "platform/linux/X11WindowState.h"
#include "ui/panel/MenuContent.h"
#include "ui/panel/PanelWindow.h"
#include "ui/panel/ProviderCard.h"

#include <QMenu>
#include <QMoveEvent>
#include <QScreen>
#include <QScrollArea>

#include <xcb/xcb.h>

namespace {

// Moves the window on the X server behind the application's back, as a window manager does.
void moveBehindItsBack(QWidget& window, QPoint to) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11 != nullptr);
    const uint32_t values[] = {uint32_t(to.x()), uint32_t(to.y())};
    xcb_configure_window(x11->connection(), xcb_window_t(window.winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(x11->connection());
}

// Where the X server has the window now (device pixels), whatever Qt believes. The reply also
// means every request sent before it has been carried out.
QPoint serverPosition(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, xcb_window_t(window.winId()), root, 0, 0),
        nullptr);
    const QPoint position = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
    free(reply);
    return position;
}

// The positions a window is told it has moved to.
class MoveLog : public QObject {
public:
    explicit MoveLog(QWidget& window) { window.installEventFilter(this); }
    QList<QPoint> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move) {
            seen.append(static_cast<QMoveEvent*>(event)->pos());
        }
        return false;
    }
};

}  // namespace

// Runs at the scale QT_SCALE_FACTOR gives (the suite runs it at 1 and at 2).
class PanelPlacementTest : public QObject {
    Q_OBJECT

private:
    FakeTray tray_;

private slots:
    void cleanup() { tray_.stop(); }

    // The first click after start opens the panel next to the point the tray names (in device
    // pixels, or in the logical ones of a toolkit scaled by 2, at the application's scale or
    // not), on the side the screen leaves room for, with no taskbar entry; the provider card
    // keeps its height on a short screen and the content scrolls instead.
    void firstOpeningAtTheClick_data() {
        QTest::addColumn<QPointF>("where");  // share of the screen's width and height
        QTest::addColumn<HostPixels>("unit");
        QTest::newRow("tray at the top") << QPointF(0.47, 0.01) << HostPixels::device;
        QTest::newRow("tray at the bottom right") << QPointF(0.99, 0.995) << HostPixels::device;
        QTest::newRow("tray at the top right, host scaled by 2")
            << QPointF(0.94, 0.01) << HostPixels::toolkitScaledBy2;
        QTest::newRow("tray at the bottom right, host scaled by 2")
            << QPointF(0.99, 0.995) << HostPixels::toolkitScaledBy2;
    }
    void firstOpeningAtTheClick() {
        QFETCH(QPointF, where);
        QFETCH(HostPixels, unit);
        tray_.start();
        App app;
        StoreTestKit::setLimits(app.delegate->store(), QStringLiteral("claude"),
                                {StoreTestKit::bar(QStringLiteral("five_hour"), 42),
                                 StoreTestKit::bar(QStringLiteral("seven_day"), 12)});
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);
        PanelWindow& panel = app.delegate->panel();
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
        const QPoint click(int(logical.width() * where.x()), int(logical.height() * where.y()));

        clickItem(app, QStringLiteral("Activate"), click, unit);
        QTRY_VERIFY(panel.isVisible());
        QTRY_VERIFY(panel.windowHandle() && panel.windowHandle()->isExposed());
        const QRect frame = panel.frameGeometry();
        const QString seen = QStringLiteral("click %1,%2, panel %3,%4 %5x%6")
                                 .arg(click.x())
                                 .arg(click.y())
                                 .arg(frame.x())
                                 .arg(frame.y())
                                 .arg(frame.width())
                                 .arg(frame.height());
        QVERIFY2(logical.contains(frame), qPrintable(seen));
        const bool below = click.y() < logical.center().y();
        const int gap = below ? frame.top() - click.y() : click.y() - frame.bottom();
        QVERIFY2(gap >= 0 && gap <= 12, qPrintable(seen));
        QVERIFY2(frame.left() <= click.x() && click.x() <= frame.right(), qPrintable(seen));
        QVERIFY(X11WindowState::skipsTaskbar(panel));

        MenuContent& content = *panel.content();
        QCOMPARE(content.displayedTool(), QStringLiteral("claude"));
        const ProviderCard& card = content.providerCard();
        const int wanted =
            card.hasHeightForWidth() ? card.heightForWidth(card.width()) : card.sizeHint().height();
        QVERIFY2(card.height() >= wanted,
                 qPrintable(QStringLiteral("%1 < %2").arg(card.height()).arg(wanted)));
        QVERIFY(content.scrollArea().widget()->height() >= content.scrollArea().height());

        // A window manager taking the panel in may leave it at the screen's corner for a moment;
        // the panel's next change of size puts it back at its place (its top below the tray,
        // its bottom above it).
        const QRect before = panel.geometry();
        MoveLog moves(panel);
        // The panel puts itself back whenever its content changes size, and the refresh its
        // opening started may end at any moment. Qt asks the server where a window is when it
        // hears of a move, so a move undone before then never reaches it: move it again until
        // Qt has been told the window is at the corner.
        const auto toldOfTheCorner = [&] {
            for (int attempt = 0; attempt < 10; ++attempt) {
                moveBehindItsBack(panel, QPoint(0, 0));
                const bool told = QTest::qWaitFor(
                    [&] {
                        return moves.seen.contains(QPoint(0, 0)) ||
                               serverPosition(panel) != QPoint(0, 0);
                    },
                    10000);
                if (told && moves.seen.contains(QPoint(0, 0))) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(toldOfTheCorner());
        QSignalSpy dismissed(&panel, &PanelWindow::dismissed);
        content.setScrollCap(content.scrollArea().height() - 40);
        QTRY_VERIFY(panel.height() < before.height());
        // Qt hears of the move back from the X server, which a busy machine can starve for
        // seconds: the wait ends as soon as it has.
        constexpr int kServerWait = 30000;
        QTRY_VERIFY2_WITH_TIMEOUT(
            panel.x() == before.x(),
            qPrintable(QStringLiteral("at %1 (its place %2), %3, dismissed %4 times")
                           .arg(panel.x())
                           .arg(before.x())
                           .arg(panel.isVisible() ? "shown" : "hidden")
                           .arg(dismissed.count())),
            kServerWait);
        if (below) {
            QTRY_COMPARE_WITH_TIMEOUT(panel.y(), before.y(), kServerWait);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(panel.geometry().bottom(), before.bottom(), kServerWait);
        }

        // Closed and opened again: the state is asked for anew.
        panel.hide();
        QTRY_VERIFY(!panel.isVisible());
        app.delegate->toggle();
        QTRY_VERIFY(panel.isVisible());
        QTRY_VERIFY(X11WindowState::skipsTaskbar(panel));
    }

    // A host that shows no menu of its own asks the item for it at the click, in its unit: the
    // menu opens there.
    // A tray beside the middle of the screen (a bar down its side) leaves less room above the
    // panel than the panel may grow to. When the numbers come in while it is open it grows
    // upwards, keeping its edge by the tray only while it fits: it never leaves the screen.
    void staysOnTheScreenAsItGrows() {
        tray_.start();
        App app;
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);
        PanelWindow& panel = app.delegate->panel();
        UsageStore& store = app.delegate->store();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint click(available.left() + 4, available.top() + available.height() * 11 / 20);
        clickItem(app, QStringLiteral("Activate"), click, HostPixels::device);
        QTRY_VERIFY(panel.isVisible());
        // The refresh the opening started has ended: nothing changes the panel but the test.
        QTRY_VERIFY(!store.refreshing());
        MenuContent& content = *panel.content();
        // No numbers yet: the panel is short enough to sit above the tray.
        QVERIFY(panel.frameGeometry().bottom() < click.y());
        QList<LimitBar> bars;
        for (const char* id : {"five_hour", "seven_day", "seven_day_opus", "seven_day_sonnet",
                               "seven_day_oauth_apps", "extra_usage"}) {
            bars.append(StoreTestKit::bar(QString::fromLatin1(id), 95));
        }
        StoreTestKit::setLimits(store, QStringLiteral("claude"), bars);
        QTRY_COMPARE(content.providerCard().rows().size(), bars.size());
        QTRY_VERIFY(panel.height() > click.y() - available.top());
        QTRY_VERIFY2(available.contains(panel.frameGeometry()),
                     qPrintable(QStringLiteral("panel %1,%2 %3x%4 on %5x%6")
                                    .arg(panel.frameGeometry().x())
                                    .arg(panel.frameGeometry().y())
                                    .arg(panel.width())
                                    .arg(panel.height())
                                    .arg(available.width())
                                    .arg(available.height())));
    }

    void menuAtTheClick_data() {
        QTest::addColumn<HostPixels>("unit");
        QTest::newRow("host in device pixels") << HostPixels::device;
        QTest::newRow("host scaled by 2") << HostPixels::toolkitScaledBy2;
    }
    void menuAtTheClick() {
        QFETCH(HostPixels, unit);
        tray_.start();
        App app;
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);
        QTRY_VERIFY(!app.delegate->trayIcon()->menu().isEmpty());
        const QRect logical = QGuiApplication::primaryScreen()->geometry();
        const QPoint click(logical.right() - logical.width() / 20, logical.top() + 5);

        clickItem(app, QStringLiteral("ContextMenu"), click, unit);
        QMenu* menu = app.delegate->trayIcon()->contextMenu();
        QTRY_VERIFY(menu->isVisible());
        const QRect frame = menu->frameGeometry();
        QVERIFY2(frame.adjusted(-2, -2, 2, 2).contains(click),
                 qPrintable(QStringLiteral("click %1,%2, menu %3,%4 %5x%6")
                                .arg(click.x())
                                .arg(click.y())
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())));
        menu->hide();
        QTRY_VERIFY(!app.delegate->store().refreshing());
    }
};

QTEST_MAIN(PanelPlacementTest)
#include "tst_panelplacement.moc"
