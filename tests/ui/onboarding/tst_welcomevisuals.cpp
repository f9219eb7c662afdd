/*
 * Checks the pictures and texts of the welcome window: the icon row, the sample menu bar and the
 * reading guide. The icon row's reveal runs on a FakeClock that the tests advance by hand, so
 * exact moments can be checked without waiting in real time. Tests that need a shown window or
 * pointer events wait for the event loop instead. The menu bar hint draws on a store from
 * StoreTestKit, which has to finish refreshing before reports are planted in it. Functions ending
 * in _data supply the rows for the test of the same name.
 */
#include "StoreTestKit.h"
#include "ui/onboarding/MenuBarHint.h"
#include "ui/onboarding/ReadingGuide.h"
#include "ui/onboarding/WelcomeIconRow.h"

#include <QGridLayout>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cmath>

using Items = QList<UsageStore::MenuItem>;

namespace {

// Enter and leave, as the two icons report them.
struct HoverEvent {
    // True for an enter, false for a leave. The icon below is a position in ToolInfo::all(), which
    // the test turns into a tool id.
    bool inside;
    int icon;
};

}  // namespace

// The events column travels through QVariant, so the list is declared as a metatype. The macro has
// to stand outside any namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(QList<HoverEvent>)

class TestWelcomeVisuals : public QObject {
    Q_OBJECT

private slots:
    // The icons come one by one on the injected clock, then start bobbing; a row that is gone
    // before the end takes the rest of its reveal with it.
    void iconsRevealOnTheClock() {
        FakeClock clock;
        auto row = std::make_unique<WelcomeIconRow>(clock);
        QCOMPARE(row->shown(), 0);
        // One millisecond short of the first step: icons are due at 0.09, 0.18, 0.27, 0.36 and
        // 0.45 s.
        clock.advance(0.089);
        QCOMPARE(row->shown(), 0);
        clock.advance(0.001);
        QCOMPARE(row->shown(), 1);
        // A single advance across three due times must run all three steps, as each step may only
        // be scheduled by the one before it.
        clock.advance(0.09 * 3);
        QCOMPARE(row->shown(), 4);
        clock.advance(0.09);
        QCOMPARE(row->shown(), 5);
        QVERIFY(!row->floating());
        // Floating starts 0.5 s after the fifth icon, 0.95 s from the start, so this stops just
        // before it.
        clock.advance(0.499);
        QVERIFY(!row->floating());
        clock.advance(0.001);
        QVERIFY(row->floating());
        QCOMPARE(row->pose(0).lift, -3);
        QCOMPARE(row->pose(1).lift, 3);

        auto early = std::make_unique<WelcomeIconRow>(clock);
        clock.advance(0.2);
        QCOMPARE(early->shown(), 2);
        // Two icons came at 0.09 and 0.18 s; the third was due at 0.27 s. The advance after this
        // passes the remaining due times, and a step still holding the destroyed row would use
        // freed memory.
        early.reset();
        clock.advance(2);  // nothing left waits on a row that is gone
    }

    // The bobbing is looked at only as often as an icon can move half a device pixel, and
    // only while the row is shown: a closed welcome window runs nothing.
    void bobbingFollowsTheMotion_data() {
        QTest::addColumn<double>("ratio");
        QTest::newRow("scale 1") << 1.0;
        QTest::newRow("scale 2") << 2.0;
    }
    void bobbingFollowsTheMotion() {
        QFETCH(double, ratio);
        const int interval = WelcomeIconRow::bobIntervalMs(ratio);
        // Far below the 60 looks a second of a running animation.
        QVERIFY(interval >= 40);
        // Largest move between two looks, in device pixels, sampled every 5 ms over two cycles so
        // that the later starts of the right-hand icons are covered. At ratio 2 a change of 0.05
        // in bobAt counts as 0.05 * 3 * 2 = 0.3 pixels, and the limit of 0.5 allows about 0.083.
        double fastest = 0;
        for (double t = 0; t < 2 * WelcomeIconRow::kBobCycleSeconds; t += 0.005) {
            for (int i = 0; i < 5; ++i) {
                const double step = std::abs(WelcomeIconRow::bobAt(i, t + interval / 1000.0) -
                                             WelcomeIconRow::bobAt(i, t));
                fastest = std::max(fastest, step * 3 * ratio);  // 3 points at the farthest
            }
        }
        QVERIFY2(fastest <= 0.5 + 1e-6, qPrintable(QString::number(fastest)));
        // Each icon starts 0.15 s after its left neighbour, then goes out and back.
        QCOMPARE(WelcomeIconRow::bobAt(1, 0.15), 0.0);
        QCOMPARE(WelcomeIconRow::bobAt(0, 2.2), 1.0);
        // QCOMPARE compares doubles relatively, which leaves no tolerance around zero: the cycle
        // must end at exactly 0.0.
        QCOMPARE(WelcomeIconRow::bobAt(0, 4.4), 0.0);
    }

    void nothingRunsWhileClosed() {
        FakeClock clock;
        WelcomeIconRow row(clock);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // Shown but still: the wait for the window takes real time, while the reveal follows only
        // the injected clock.
        QVERIFY(!row.bobbing());
        clock.advance(1);
        QVERIFY(row.floating());
        QVERIFY(row.bobbing());
        row.hide();
        QVERIFY(!row.bobbing());
        // The clock does not move between hiding and showing, so bobbing must resume without a
        // second reveal.
        row.show();
        QVERIFY(row.bobbing());

        StoreTestKit kit;
        UsageStore& store = kit.open();
        MenuBarHint hint(store);
        hint.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hint));
        QVERIFY(hint.bouncingNow());
        hint.hide();
        QVERIFY(!hint.bouncingNow());
        hint.show();
        QVERIFY(hint.bouncingNow());
    }

    void hoverKeepsTheNeighbour_data() {
        QTest::addColumn<QList<HoverEvent>>("events");
        QTest::addColumn<QString>("hovered");  // empty: none
        // The leave names icon 1 while icon 2 is already hovered, so it must not clear the hover.
        // Only a leave of the currently hovered icon ends it.
        QTest::newRow("enter the neighbour, then leave")
            << QList<HoverEvent>{{true, 1}, {true, 2}, {false, 1}} << "gemini";
        QTest::newRow("leave, then enter the neighbour")
            << QList<HoverEvent>{{true, 1}, {false, 1}, {true, 2}} << "gemini";
        QTest::newRow("leave the only one") << QList<HoverEvent>{{true, 3}, {false, 3}} << "";
        QTest::newRow("a late leave of an old icon")
            << QList<HoverEvent>{{true, 0}, {true, 1}, {true, 4}, {false, 0}, {false, 1}}
            << "cursor";
    }
    void hoverKeepsTheNeighbour() {
        QFETCH(QList<HoverEvent>, events);
        QFETCH(QString, hovered);
        FakeClock clock;
        WelcomeIconRow row(clock);
        // The expected ids depend on this order: position 2 is gemini and position 4 is cursor.
        const QList<ToolInfo>& tools = ToolInfo::all();
        for (const HoverEvent& event : events) {
            row.setHovered(event.inside, tools[event.icon].id);
        }
        QCOMPARE(row.hovered().value_or(QString()), hovered);
    }

    // The pointer moving across the row, straight from one icon onto the next.
    void pointerCrossingIcons() {
        FakeClock clock;
        WelcomeIconRow row(clock);
        // Gets past the 0.95 s reveal first, so the pointer meets a complete row.
        clock.advance(1);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const QPoint third = row.iconRect(2).center().toPoint();
        QTest::mouseMove(&row, third);
        QTRY_COMPARE(row.hovered(), std::optional<QString>("gemini"));
        const WelcomeIconRow::Pose up = row.pose(2);
        QCOMPARE(up.scale, 1.18);
        QCOMPARE(up.rotation, -6.0);  // counter-clockwise
        // The hover lift replaces the bobbing one, which is 3 points at most.
        QCOMPARE(up.lift, -8.0);
        QCOMPARE(up.z, 1);
        QVERIFY(up.shadowRadius > row.pose(1).shadowRadius);
        QVERIFY(up.shadowOpacity > row.pose(1).shadowOpacity);

        // Onto the second icon, where it is not covered by the hovered third.
        QTest::mouseMove(&row, row.iconRect(1).topLeft().toPoint() + QPoint(20, 28));
        QTRY_COMPARE(row.hovered(), std::optional<QString>("codex"));
        QCOMPARE(row.pose(1).rotation, 6.0);  // clockwise for odd positions
        QCOMPARE(row.pose(2).scale, 1.0);
    }

    void mockMenuBarShowsTheUsersItems() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QTRY_VERIFY(!store.refreshing());
        store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        store.setHiddenTools({});
        // A refresh that ends later could replace the reports planted below, so the settings
        // change is waited out too.
        QTRY_VERIFY(!store.refreshing());
        StoreTestKit::setReports(store, {});
        // Without reports the hint falls back to two sample items.
        QCOMPARE(MenuBarHint::items(store), (Items{{"claude", 64}, {"codex", 22}}));

        StoreTestKit::setReports(
            store, {StoreTestKit::report("cursor", {StoreTestKit::bar("primary", 41)})});
        // Rules out the sample fallback, so the next comparison is really between the user's own
        // items.
        QVERIFY(!store.menuBarItems().isEmpty());
        QCOMPARE(MenuBarHint::items(store), store.menuBarItems());
        QCOMPARE(MenuBarHint::items(store).first(), (UsageStore::MenuItem{"cursor", 41}));

        MenuBarHint hint(store);
        hint.resize(470, 90);
        QVERIFY(!hint.bouncing());
        hint.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hint));
        QVERIFY(hint.bouncing());
    }

    void clockShowsWeekdayAndTime() {
        // clockText follows the process-wide default locale, so it is set before each group of
        // calls and put back to the system's at the end.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QDateTime monday(QDate(2026, 12, 14), QTime(15, 7));
        QVERIFY(MenuBarHint::clockText(monday).startsWith("Mon 3:07"));
        // Start and end are checked apart because the space before PM may be ordinary or narrow
        // no-break, depending on the locale data.
        QVERIFY(MenuBarHint::clockText(monday).endsWith("PM"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(MenuBarHint::clockText(monday), QString("Mo. 15:07"));
        // The C locale's short time has seconds; the clock shows none.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(MenuBarHint::clockText(monday.addSecs(42)), QString("Mon 15:07"));
        QLocale::setDefault(QLocale::system());
    }

    void guideMarkup_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("one bold run") << "**Ring** — current session"
                                      << "<b>Ring</b> — current session";
        QTest::newRow("two runs") << "**a** and **b**"
                                  << "<b>a</b> and <b>b</b>";
        // Marks pair up from the left, so the third one has no partner and stays as typed.
        QTest::newRow("unpaired mark kept") << "**a** and **b"
                                            << "<b>a</b> and **b";
        // Text is escaped inside and outside the bold run; only paired marks become tags.
        QTest::newRow("markup characters are text") << "**<i>x</i>** & y"
                                                    << "<b>&lt;i&gt;x&lt;/i&gt;</b> &amp; y";
    }
    void guideMarkup() {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(ReadingGuide::markupToHtml(text), html);
    }

    void scrollEntrySpansBothColumns() {
        ReadingGuide guide;
        auto* grid = guide.findChild<QGridLayout*>();
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->columnCount(), 2);
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        for (int i = 0; i < grid->count(); ++i) {
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            auto* label = grid->itemAt(i)->widget()->findChild<QLabel*>();
            // Finds the entry by its words, so the order in which the layout holds its items does
            // not matter.
            if (label->text().contains("Scroll")) {
                QCOMPARE(row, 2);
                QCOMPARE(columnSpan, 2);
            } else {
                QCOMPARE(columnSpan, 1);
            }
        }
    }
};

QTEST_MAIN(TestWelcomeVisuals)
#include "tst_welcomevisuals.moc"
