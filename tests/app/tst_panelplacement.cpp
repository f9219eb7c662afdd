#include "AppHarness.h"
#include "RealWindowManager.h"
#include "XTestPointer.h"
#include "platform/linux/X11WindowState.h"
#include "services/HotKey.h"
#include "ui/menubar/StatusItem.h"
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

xcb_connection_t* connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t rootWindow() {
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

xcb_atom_t internAtom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
}

// A desktop's bar along the top or the bottom of the screen, 30 device pixels thick: a dock
// window that reserves its strip (_NET_WM_STRUT_PARTIAL), which the window manager then leaves
// out of the work area.
class DesktopBar {
public:
    explicit DesktopBar(Qt::Edge edge) {
        xcb_connection_t* x = connection();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        const int width = screen->width_in_pixels;
        const int y = edge == Qt::TopEdge ? 0 : screen->height_in_pixels - kThickness;
        window_ = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, window_, screen->root, 0, int16_t(y),
                          uint16_t(width), kThickness, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const xcb_atom_t dock = internAtom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, window_, internAtom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &dock);
        // left, right, top, bottom, then where along its edge each strip lies.
        uint32_t strut[12] = {};
        strut[edge == Qt::TopEdge ? 2 : 3] = kThickness;
        strut[edge == Qt::TopEdge ? 9 : 11] = uint32_t(width - 1);
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, window_, internAtom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_map_window(x, window_);
        xcb_flush(x);
    }
    ~DesktopBar() {
        xcb_destroy_window(connection(), window_);
        xcb_flush(connection());
    }

private:
    static constexpr int kThickness = 30;
    xcb_window_t window_ = 0;
};

// The presses of the left button a widget receives.
class PressLog : public QObject {
public:
    explicit PressLog(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            ++count;
        }
        return false;
    }
};

// Where a window is each time it is shown: its own place, which for the frameless panel is all
// of it. (Its frame, worked out from the window manager's frame around it, can be 1 x 1 for a
// moment when it is shown again before the window manager has framed it anew.)
class ShowLog : public QObject {
public:
    explicit ShowLog(QWidget& window) : window_(window) { window.installEventFilter(this); }
    QList<QRect> places;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            places.append(window_.geometry());
        }
        return false;
    }

private:
    QWidget& window_;
};

QString describe(QPoint click, const QRect& frame) {
    return QStringLiteral("click %1,%2, panel %3,%4 %5x%6")
        .arg(click.x())
        .arg(click.y())
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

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
        const QString seen = describe(click, frame);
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

    // Openings that come with no click of their own (the menu's "Open Meterwick", the hot key,
    // the openPanel signal) put the panel by the tray too: by the last click on the item while
    // the bar that holds it stays where it was, else in the corner by the desktop's bar (the
    // side its work area leaves out), else in the top right corner. The pointer is elsewhere
    // meanwhile.
    void openingsWithoutAClick_data() {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QPointF>("click");  // share of the screen's width and height; none if < 0
        QTest::addColumn<int>("bar");        // the Qt::Edge of the desktop's bar; 0: none
        QTest::addColumn<int>("movedTo");    // the edge the bar moves to after the click; 0: none
        const QPointF none(-1, -1);
        QTest::newRow("menu row after a click at the bottom")
            << "menu row" << QPointF(0.9, 0.995) << 0 << 0;
        QTest::newRow("openPanel signal after a click at the top")
            << "openPanel" << QPointF(0.3, 0.01) << 0 << 0;
        QTest::newRow("hot key after a click at the bottom")
            << "hot key" << QPointF(0.9, 0.995) << 0 << 0;
        QTest::newRow("hot key after a click on a bar at the bottom")
            << "hot key" << QPointF(0.5, 0.995) << int(Qt::BottomEdge) << 0;
        QTest::newRow("openPanel signal after a click on a bar at the bottom moved to the top")
            << "openPanel" << QPointF(0.5, 0.995) << int(Qt::BottomEdge) << int(Qt::TopEdge);
        QTest::newRow("menu row, a bar at the bottom")
            << "menu row" << none << int(Qt::BottomEdge) << 0;
        QTest::newRow("hot key, a bar at the bottom")
            << "hot key" << none << int(Qt::BottomEdge) << 0;
        QTest::newRow("openPanel signal, a bar at the top")
            << "openPanel" << none << int(Qt::TopEdge) << 0;
        QTest::newRow("hot key, no bar") << "hot key" << none << 0 << 0;
    }
    void openingsWithoutAClick() {
        QFETCH(QString, opening);
        QFETCH(QPointF, click);
        QFETCH(int, bar);
        QFETCH(int, movedTo);
        // A window manager just started may be slow to take windows in on a busy machine: the
        // waits end as soon as it has.
        constexpr int kManagerWait = 30000;
        QScreen* screen = QGuiApplication::primaryScreen();
        RealWindowManager manager;
        std::unique_ptr<DesktopBar> desktopBar;
        const auto reserved = [&](int edge) {
            const QRect whole = screen->geometry();
            const QRect area = screen->availableGeometry();
            return edge == Qt::TopEdge
                       ? area.top() > whole.top() && area.bottom() == whole.bottom()
                       : area.top() == whole.top() && area.bottom() < whole.bottom();
        };
        const auto workArea = [] {
            const QRect area = RealWindowManager::workArea();
            return QStringLiteral("work area %1,%2 %3x%4")
                .arg(area.x())
                .arg(area.y())
                .arg(area.width())
                .arg(area.height());
        };
        if (bar != 0) {
            // A window manager that has gone leaves its work area on the root window: it is
            // not this one's.
            xcb_delete_property(connection(), rootWindow(), internAtom("_NET_WORKAREA"));
            xcb_flush(connection());
            QTRY_COMPARE(screen->availableGeometry(), screen->geometry());
            // Mapped first, the bar is among the windows the window manager takes in as it
            // starts.
            desktopBar = std::make_unique<DesktopBar>(Qt::Edge(bar));
            manager.start();
            QTRY_VERIFY2_WITH_TIMEOUT(reserved(bar), qPrintable(workArea()), kManagerWait);
        }
        tray_.start();
        App app;
        QTRY_COMPARE(app.delegate->trayIcon()->kind(), TrayIcon::Kind::statusNotifier);
        PanelWindow& panel = app.delegate->panel();
        const QRect logical = screen->geometry();
        const bool clicked = click.x() >= 0;
        const QPoint at(int(logical.width() * click.x()), int(logical.height() * click.y()));
        if (clicked) {
            clickItem(app, QStringLiteral("Activate"), at, HostPixels::device);
            QTRY_VERIFY_WITH_TIMEOUT(panel.windowHandle() && panel.windowHandle()->isExposed(),
                                     kManagerWait);
            panel.hide();
            QTRY_VERIFY(!panel.isVisible());
        }
        if (movedTo != 0) {
            // The bar goes, and comes back at the other edge with the tray on it.
            desktopBar.reset();
            desktopBar = std::make_unique<DesktopBar>(Qt::Edge(movedTo));
            QTRY_VERIFY2_WITH_TIMEOUT(reserved(movedTo), qPrintable(workArea()), kManagerWait);
        }
        const QRect available = screen->availableGeometry();
        QCursor::setPos(screen, logical.center());
        QTRY_COMPARE(QCursor::pos(screen), logical.center());
        ShowLog shown(panel);

        if (opening == QLatin1String("menu row")) {
            dbusSend({QStringLiteral("--print-reply"),
                      QStringLiteral("--dest=") + app.item().serviceName(),
                      QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu.Event"),
                      QStringLiteral("int32:%1").arg(int(StatusItem::openRow)),
                      QStringLiteral("string:clicked"), QStringLiteral("variant:string:"),
                      QStringLiteral("uint32:0")});
        } else if (opening == QLatin1String("openPanel")) {
            dbusSend({QStringLiteral("--type=signal"), QStringLiteral("/"),
                      QStringLiteral("com.dalvorne.quorbit.openPanel")});
        } else {
            app.delegate->hotKey()->press();
        }
        // Where it was put as it was shown (a window manager just started may move the focus
        // about and so close it soon after).
        QTRY_VERIFY(!shown.places.isEmpty());
        const auto misplaced = [&]() -> QString {
            const QRect frame = shown.places.constLast();
            const QString seen = describe(at, frame) + QStringLiteral(", work area %1,%2 %3x%4")
                                                           .arg(available.x())
                                                           .arg(available.y())
                                                           .arg(available.width())
                                                           .arg(available.height());
            if (!available.contains(frame)) {
                return seen;
            }
            if (clicked && movedTo == 0) {
                const bool below = at.y() < logical.center().y();
                // A click on a bar's strip: the panel stays out of it, as near as it can.
                const int y = qBound(available.top(), at.y(), available.bottom());
                const int gap = below ? frame.top() - y : y - frame.bottom();
                const bool byTheClick =
                    gap >= 0 && gap <= 12 && frame.left() <= at.x() && at.x() <= frame.right();
                return byTheClick ? QString() : seen;
            }
            const bool atTheRight = available.right() - frame.right() <= 12;
            const int barNow = movedTo != 0 ? movedTo : bar;
            const bool byTheBar = barNow == Qt::BottomEdge
                                      ? available.bottom() - frame.bottom() <= 12
                                      : frame.top() - available.top() <= 12;
            return atTheRight && byTheBar ? QString() : seen;
        };
        QVERIFY2(misplaced().isEmpty(), qPrintable(misplaced()));
        panel.hide();
        QTRY_VERIFY(!app.delegate->store().refreshing());
    }

    // The open panel closes on a press of a pointer button anywhere outside it, as a popover
    // does, even where the focus stays on it: here no window manager runs, so a click on the
    // desktop moves no focus (as mutter's does not). A press inside leaves it open.
    void closesOnAPressOutside_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("firstInside");
        QTest::newRow("left button on the desktop") << 1 << false;
        QTest::newRow("right button on the desktop") << 3 << false;
        QTest::newRow("left button inside, then on the desktop") << 1 << true;
    }
    void closesOnAPressOutside() {
        QFETCH(int, button);
        QFETCH(bool, firstInside);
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

        if (firstInside) {
            // The panel's own edge: no control there.
            PressLog presses(panel);
            XTestPointer::click(panel.frameGeometry().topLeft(), uint8_t(button));
            QTRY_COMPARE(presses.count, 1);
            // What the watch heard of that press is on its way by now.
            QCoreApplication::processEvents();
            QVERIFY(panel.isVisible());
            QVERIFY(X11WindowState::hasInputFocus(panel));
        }
        XTestPointer::click(desktop, uint8_t(button));
        QTRY_VERIFY(!panel.isVisible());
        QCOMPARE(dismissed.count(), 1);
        QTRY_VERIFY(!app.delegate->store().refreshing());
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
