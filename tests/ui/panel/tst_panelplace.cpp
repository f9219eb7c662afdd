/*
 * Checks where the panel opens and whether a remembered tray click may still place it, using plain
 * points and rectangles instead of a real desktop. One table places the panel from a click or,
 * without one, from the edge that holds the bar; the next finds that edge from the strips outside
 * the work area; the last compares the screen at the click with the screen now. Missing values are
 * written as a flag or an empty rectangle and become absent optionals where the call expects them.
 */
#include "ui/panel/PanelPlace.h"

#include <QtTest>

class PanelPlaceTest : public QObject {
    Q_OBJECT

private slots:
    void position_data() {
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<bool>("hasAnchor");
        QTest::addColumn<Qt::Edge>("bar");
        QTest::addColumn<QPoint>("position");
        // A 300 x 200 panel on a 1280 x 800 screen whose top 30 pixels are a panel bar.
        QTest::newRow("below a tray at the top")
            << QPoint(600, 15) << true << Qt::TopEdge << QPoint(450, 30);
        // The panel is centred on the click, 600 - 150 = 450, and kept 8 pixels away from it: 790
        // - 200 - 8 = 582. In the row before, 15 + 8 = 23 would cover the bar, so y is held at 30.
        QTest::newRow("above a tray at the bottom")
            << QPoint(600, 790) << true << Qt::TopEdge << QPoint(450, 582);
        // Centring would give x = 1125, so it is held at 1280 - 300 = 980, flush with the edge.
        QTest::newRow("kept inside at the right edge")
            << QPoint(1275, 15) << true << Qt::TopEdge << QPoint(980, 30);
        QTest::newRow("kept inside at the left edge")
            << QPoint(3, 400) << true << Qt::TopEdge << QPoint(0, 408);
        QTest::newRow("a click's place wins over the bar")
            << QPoint(600, 15) << true << Qt::BottomEdge << QPoint(450, 30);
        // Without a click an 8 pixel margin is kept on both axes: 1280 - 300 - 8 = 972 and 30 + 8
        // = 38, or 800 - 200 - 8 = 592 at the lower end.
        QTest::newRow("no anchor: top right corner")
            << QPoint() << false << Qt::TopEdge << QPoint(972, 38);
        QTest::newRow("no anchor, a bar at the bottom: bottom right corner")
            << QPoint() << false << Qt::BottomEdge << QPoint(972, 592);
        QTest::newRow("no anchor, a bar down the left: its lower end")
            << QPoint() << false << Qt::LeftEdge << QPoint(8, 592);
        QTest::newRow("no anchor, a bar down the right: its lower end")
            << QPoint() << false << Qt::RightEdge << QPoint(972, 592);
    }

    void position() {
        QFETCH(QPoint, anchor);
        QFETCH(bool, hasAnchor);
        QFETCH(Qt::Edge, bar);
        QFETCH(QPoint, position);
        const QRect available(0, 30, 1280, 770);
        QCOMPARE(
            PanelPlace::position(QSize(300, 200), available,
                                 hasAnchor ? std::optional<QPoint>(anchor) : std::nullopt, bar),
            position);
    }

    // Which edge the desktop's bar (and so its tray) is on, told by the strips of a 1280 x 800
    // screen its work area leaves out.
    void barEdge_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<Qt::Edge>("edge");
        QTest::newRow("nothing reserved") << QRect(0, 0, 1280, 800) << Qt::TopEdge;
        QTest::newRow("a bar at the top") << QRect(0, 30, 1280, 770) << Qt::TopEdge;
        QTest::newRow("a bar at the bottom") << QRect(0, 0, 1280, 756) << Qt::BottomEdge;
        QTest::newRow("a bar down the left") << QRect(48, 0, 1232, 800) << Qt::LeftEdge;
        QTest::newRow("a bar down the right") << QRect(0, 0, 1232, 800) << Qt::RightEdge;
        // Two strips are left out, 27 pixels at the top and 64 at the left, and the top one is
        // taken as the bar.
        QTest::newRow("a top bar beside a dock down the left (Ubuntu)")
            << QRect(64, 27, 1216, 773) << Qt::TopEdge;
        QTest::newRow("a bottom bar beside a dock down the left")
            << QRect(64, 0, 1216, 756) << Qt::BottomEdge;
        // Between top and bottom the thinner strip counts as the bar: 27 beats 48 here and 26
        // beats 48 in the next row. Equal strips of 24 go to the top.
        QTest::newRow("a top bar over a thicker dock at the bottom")
            << QRect(0, 27, 1280, 725) << Qt::TopEdge;
        QTest::newRow("a bottom bar under a thicker dock at the top")
            << QRect(0, 48, 1280, 726) << Qt::BottomEdge;
        QTest::newRow("bars as thick at the top and the bottom")
            << QRect(0, 24, 1280, 752) << Qt::TopEdge;
    }
    void barEdge() {
        QFETCH(QRect, available);
        QFETCH(Qt::Edge, edge);
        QCOMPARE(PanelPlace::barEdge(QRect(0, 0, 1280, 800), available), edge);
    }

    // Whether a click remembered on the tray item still says where the tray is, on a 1280 x 800
    // screen whose bar, 27 pixels thick, was at the bottom at the click.
    void stillOnTheBar_data() {
        QTest::addColumn<QPoint>("click");
        QTest::addColumn<QRect>("availableThen");
        QTest::addColumn<QRect>("screenNow");  // empty: no screen holds the click's place now
        QTest::addColumn<QRect>("availableNow");
        QTest::addColumn<QRect>("icon");  // empty: the tray does not say where the item is
        QTest::addColumn<bool>("kept");
        const QRect screen(0, 0, 1280, 800);
        // The work area ends at y = 773, so the bar's strip covers 773 to 799 and holds the click
        // at 786.
        const QRect bottomBar(0, 0, 1280, 773);
        const QRect item(1186, 776, 24, 24);
        const QPoint click(1198, 786);
        QTest::newRow("nothing changed")
            << click << bottomBar << screen << bottomBar << QRect() << true;
        QTest::newRow("nothing reserved, nothing changed")
            << click << screen << screen << screen << QRect() << true;
        QTest::newRow("the bar moved to the top")
            << click << bottomBar << screen << QRect(0, 27, 1280, 773) << QRect() << false;
        // At x = 1270 the click lies in the new right strip, 1240 to 1279, as well as in the old
        // bottom one. Being in a reserved strip is not enough; the edge has to match too.
        QTest::newRow("the bar moved down the right side, over the click")
            << QPoint(1270, 786) << bottomBar << screen << QRect(0, 0, 1240, 800) << QRect()
            << false;
        QTest::newRow("the bar went away")
            << click << bottomBar << screen << screen << QRect() << false;
        QTest::newRow("a bar now reserves the strip where nothing was reserved")
            << click << screen << screen << bottomBar << QRect() << false;
        QTest::newRow("a dock came down the left side")
            << click << bottomBar << screen << QRect(64, 0, 1216, 773) << QRect() << true;
        // The bar may change its thickness as long as its strip still covers the click: it now
        // starts at 760, above 786.
        QTest::newRow("the bar grew thicker")
            << click << bottomBar << screen << QRect(0, 0, 1280, 760) << QRect() << true;
        // The bar is still at the bottom, but its strip starts at 1053, so 786 now falls inside
        // the work area.
        QTest::newRow("the screen grew") << click << bottomBar << QRect(0, 0, 1920, 1080)
                                         << QRect(0, 0, 1920, 1053) << QRect() << false;
        QTest::newRow("the screen shrank away from the click")
            << click << bottomBar << QRect() << QRect() << QRect() << false;
        QTest::newRow("the tray shows the item at the click")
            << click << bottomBar << screen << bottomBar << item << true;
        // A place reported by the tray decides even when screen and bar are unchanged: moved by
        // 40, the item covers x from 1146 to 1169 and misses 1198.
        QTest::newRow("the tray shows the item elsewhere on the bar")
            << click << bottomBar << screen << bottomBar << item.translated(-40, 0) << false;
    }
    void stillOnTheBar() {
        QFETCH(QPoint, click);
        QFETCH(QRect, availableThen);
        QFETCH(QRect, screenNow);
        QFETCH(QRect, availableNow);
        QFETCH(QRect, icon);
        QFETCH(bool, kept);
        const PanelPlace::TrayClick remembered{click, {QRect(0, 0, 1280, 800), availableThen}};
        QCOMPARE(
            PanelPlace::stillOnTheBar(remembered, {screenNow, availableNow},
                                      icon.isEmpty() ? std::nullopt : std::optional<QRect>(icon)),
            kept);
    }

    // A click on no screen (a host's place in a unit read wrongly) says nothing of the tray.
    void aClickOffEveryScreenIsNotKept() {
        // Screen and work area are empty both then and now, so nothing differs between the two
        // states, yet the click must be refused.
        const PanelPlace::TrayClick offScreen{QPoint(3000, 3000), {}};
        QVERIFY(!PanelPlace::stillOnTheBar(offScreen, {}, std::nullopt));
    }
};

// No application object is created, since these tests work on geometry values alone.
QTEST_APPLESS_MAIN(PanelPlaceTest)
#include "tst_panelplace.moc"
