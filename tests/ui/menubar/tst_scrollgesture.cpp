/*
 * Checks how scroll events over the menu bar item become actions: they switch between the session
 * and week views or, in the one-tool style, move the focus to the next or previous tool. Each test
 * opens a fresh store, builds a gesture on the kit's clock and feeds it events. Some call
 * handle(), which judges an event by itself; others call local(), which also remembers that a
 * swipe has been acted on. The tests advance the kit's clock rather than wait, so the 0.35 s
 * limits are checked exactly. The last test puts a burst in front of the gesture to turn a tray's
 * bare steps into events.
 */
#include "StoreTestKit.h"
#include "ui/menubar/ScrollBurst.h"
#include "ui/menubar/ScrollGesture.h"

#include <QtTest>

using Action = ScrollGesture::Action;

// The data tables carry these types as columns, and QTest keeps its cells by meta-type. The macro
// has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(ScrollEvent)
Q_DECLARE_METATYPE(ScrollTarget)

namespace {

// Leaves both phases at their defaults, unlike phased(). A positive delta is up, unless the event
// is marked as inverted.
ScrollEvent wheel(double deltaY, bool inverted = false) {
    ScrollEvent event;
    event.deltaY = deltaY;
    event.invertedFromDevice = inverted;
    return event;
}

// A step of a swipe, told by its phase. Inertial scrolling is made with phase none and a momentum
// phase instead.
ScrollEvent phased(quint32 phase, double deltaY, quint32 momentum = ScrollEvent::none) {
    ScrollEvent event;
    event.phase = phase;
    event.momentumPhase = momentum;
    event.deltaY = deltaY;
    return event;
}

// Three visible tools with bars, in the default order claude, codex, grok; claude is focused.
void threeCandidates(UsageStore& store) {
    store.setHiddenTools({});
    StoreTestKit::setReports(
        store,
        {StoreTestKit::report(QStringLiteral("claude"), {StoreTestKit::bar("five_hour", 10)}),
         StoreTestKit::report(QStringLiteral("codex"), {StoreTestKit::bar("primary", 20)}),
         StoreTestKit::report(QStringLiteral("grok"), {StoreTestKit::bar("primary", 30)})});
    // A fixed start makes the walk predictable: one step down gives codex, the next grok, and a
    // third wraps back to claude.
    store.setFocusedTool(QStringLiteral("claude"));
}

}  // namespace

class ScrollGestureTest : public QObject {
    Q_OBJECT

private slots:
    void decision_data() {
        QTest::addColumn<ScrollEvent>("event");
        QTest::addColumn<ScrollTarget>("target");
        QTest::addColumn<bool>("oneTool");
        // The action travels as an int, so the enum needs no meta-type declaration of its own.
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("weekAfter");

        const auto over = ScrollTarget::overItem;
        const auto none = static_cast<int>(Action::none);
        const auto week = static_cast<int>(Action::showWeek);
        QTest::newRow("wheel up shows the week") << wheel(3) << over << false << week << true;
        QTest::newRow("wheel down keeps the session, writes nothing")
            << wheel(-3) << over << false << none << false;
        // The threshold is exclusive on both sides: 1.5 and -1.5 are ignored, 1.51 acts.
        QTest::newRow("a delta of exactly 1.5 does nothing")
            << wheel(1.5) << over << false << none << false;
        QTest::newRow("a delta of -1.5 does nothing")
            << wheel(-1.5) << over << false << none << false;
        QTest::newRow("just past the threshold acts")
            << wheel(1.51) << over << false << week << true;
        // The device's inversion is undone first, so -3 counts as up and shows the week.
        QTest::newRow("inverted direction, same finger movement")
            << wheel(-3, true) << over << false << week << true;
        // Here and in the phase rows below, a delta of 8 is far past the threshold, so only the
        // phase can decide the outcome.
        QTest::newRow("momentum events do nothing")
            << phased(ScrollEvent::none, 8, ScrollEvent::changed) << over << false << none << false;
        QTest::newRow("pointer beside the item")
            << wheel(3) << ScrollTarget::outsideItem << false << none << false;
        QTest::newRow("no item on screen")
            << wheel(3) << ScrollTarget::noItem << false << none << false;
        QTest::newRow("a gesture's end does nothing")
            << phased(ScrollEvent::ended, 8) << over << false << none << false;
        QTest::newRow("may-begin does nothing")
            << phased(ScrollEvent::mayBegin, 8) << over << false << none << false;
        QTest::newRow("a gesture's start acts")
            << phased(ScrollEvent::began, 8) << over << false << week << true;
        // In this style the direction picks a tool and the week view stays as it was. These rows
        // check the decision only; which tool gets the focus is left to oneToolWraps().
        QTest::newRow("one tool: up is the previous tool")
            << wheel(3) << over << true << static_cast<int>(Action::previousTool) << false;
        QTest::newRow("one tool: down is the next tool")
            << wheel(-3) << over << true << static_cast<int>(Action::nextTool) << false;
    }

    void decision() {
        QFETCH(ScrollEvent, event);
        QFETCH(ScrollTarget, target);
        QFETCH(bool, oneTool);
        QFETCH(int, action);
        QFETCH(bool, weekAfter);

        StoreTestKit kit;
        UsageStore& store = kit.open();
        store.setMenuBarStyle(oneTool ? MenuBarStyle::oneTool : MenuBarStyle::ringsAndPercent);
        // With the key gone, a value found later can only come from the gesture. That tells
        // "nothing written" from a stored false, which the store's own answer can't.
        kit.defaults().remove(QStringLiteral("menuShowsWeek"));
        // Locals are destroyed in reverse order: the gesture goes first, then its context, while
        // the store and the clock still exist.
        QObject context;
        ScrollGesture gesture(store, kit.world.clock, &context);

        QCOMPARE(static_cast<int>(gesture.handle(event, target)), action);
        QCOMPARE(store.menuShowsWeek(), weekAfter);
        // Only showing the week may write the key here; the tool actions must leave it absent,
        // just as none does.
        const bool wrote = action == static_cast<int>(Action::showWeek);
        QCOMPARE(kit.defaults().boolean(QStringLiteral("menuShowsWeek")),
                 wrote ? std::optional<bool>(true) : std::nullopt);
    }

    // A swipe is one action however many steps it has; its end re-arms for the next one, and the
    // inertial scrolling after it adds nothing.
    void swipeActsOnce() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        store.setMenuBarStyle(MenuBarStyle::oneTool);
        threeCandidates(store);
        QObject context;
        ScrollGesture gesture(store, kit.world.clock, &context);
        const auto over = ScrollTarget::overItem;

        int actions = 0;
        auto count = [&](const ScrollEvent& event) {
            actions += gesture.local(event, over) != Action::none ? 1 : 0;
        };
        count(phased(ScrollEvent::mayBegin, 0));
        // The swipe's one action is spent here: -4 is past the threshold, so claude gives way to
        // codex. The six changes after it are past it too, yet must add nothing.
        count(phased(ScrollEvent::began, -4));
        for (int i = 0; i < 6; ++i) {
            count(phased(ScrollEvent::changed, -9));
        }
        count(phased(ScrollEvent::ended, 0));
        for (int i = 0; i < 4; ++i) {
            // The end has already re-armed the gesture, so it is the momentum phase, not the
            // handled mark, that holds these back.
            count(phased(ScrollEvent::none, -12, ScrollEvent::changed));
        }
        QCOMPARE(actions, 1);
        QCOMPARE(store.focusedTool(), std::optional<QString>(QStringLiteral("codex")));

        // The next swipe acts again, even if its first step reads as a change.
        count(phased(ScrollEvent::changed, -9));
        // This one belongs to the swipe just handled, so the focus stops at grok and doesn't wrap
        // on to claude.
        count(phased(ScrollEvent::changed, -9));
        QCOMPARE(actions, 2);
        QCOMPARE(store.focusedTool(), std::optional<QString>(QStringLiteral("grok")));
    }

    // A wheel event marks the gesture as handled for 0.35 s only.
    void wheelRearms() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QObject context;
        ScrollGesture gesture(store, kit.world.clock, &context);

        gesture.local(wheel(3), ScrollTarget::overItem);
        QVERIFY(gesture.swipeHandled());
        // Still just short of the limit. The next 0.01 s reaches 0.35 s, and that is enough: the
        // mark goes without another event having to arrive.
        kit.world.clock.advance(0.34);
        QVERIFY(gesture.swipeHandled());
        kit.world.clock.advance(0.01);
        QVERIFY(!gesture.swipeHandled());
    }

    // In the one-tool style scrolling walks the tools and wraps at both ends; the choice is
    // kept in the settings.
    void oneToolWraps() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        store.setMenuBarStyle(MenuBarStyle::oneTool);
        threeCandidates(store);
        // Starting at the last tool makes a single step down wrap to claude, and the step up after
        // it wrap back to grok.
        store.setFocusedTool(QStringLiteral("grok"));
        QObject context;
        ScrollGesture gesture(store, kit.world.clock, &context);

        QCOMPARE(gesture.handle(wheel(-3), ScrollTarget::overItem), Action::nextTool);
        QCOMPARE(store.focusedTool(), std::optional<QString>(QStringLiteral("claude")));
        QCOMPARE(kit.defaults().string(QStringLiteral("menuFocusedTool")),
                 std::optional<QString>(QStringLiteral("claude")));
        // handle() isn't held back by the event before it, so the clock needs no advance between
        // the two steps.
        QCOMPARE(gesture.handle(wheel(3), ScrollTarget::overItem), Action::previousTool);
        QCOMPARE(store.focusedTool(), std::optional<QString>(QStringLiteral("grok")));
    }

    // Scrolling the same way twice changes the week view once and writes it once.
    void weekViewWritesOnce() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        store.setMenuBarStyle(MenuBarStyle::percentOnly);
        QObject context;
        ScrollGesture gesture(store, kit.world.clock, &context);

        QCOMPARE(gesture.handle(wheel(5), ScrollTarget::overItem), Action::showWeek);
        QCOMPARE(kit.defaults().boolean(QStringLiteral("menuShowsWeek")),
                 std::optional<bool>(true));
        // Taking the stored value away makes a second write visible. The store still shows the
        // week, so another scroll up has nothing to change and must leave the key absent.
        kit.defaults().remove(QStringLiteral("menuShowsWeek"));
        kit.world.clock.advance(1);
        QCOMPARE(gesture.handle(wheel(5), ScrollTarget::overItem), Action::none);
        QVERIFY(!kit.defaults().contains(QStringLiteral("menuShowsWeek")));
        QCOMPARE(gesture.handle(wheel(-5), ScrollTarget::overItem), Action::showSession);
        QCOMPARE(kit.defaults().boolean(QStringLiteral("menuShowsWeek")),
                 std::optional<bool>(false));
    }

    void hitArea_data() {
        QTest::addColumn<QPointF>("mouse");
        QTest::addColumn<ScrollTarget>("target");
        // The item spans x 100..130, y 0..22.
        QTest::newRow("inside") << QPointF(110, 10) << ScrollTarget::overItem;
        // The item is a little larger to the pointer than its rectangle: 99 is 1 point outside the
        // left edge at 100 and still counts, while 133, 3 points past the right edge at 130,
        // doesn't.
        QTest::newRow("1 point left") << QPointF(99, 10) << ScrollTarget::overItem;
        QTest::newRow("1 point below") << QPointF(110, 23) << ScrollTarget::overItem;
        QTest::newRow("3 points right") << QPointF(133, 10) << ScrollTarget::outsideItem;
        QTest::newRow("3 points above") << QPointF(110, -3) << ScrollTarget::outsideItem;
    }

    void hitArea() {
        QFETCH(QPointF, mouse);
        QFETCH(ScrollTarget, target);
        QCOMPARE(ScrollGesture::target(QRectF(100, 0, 30, 22), mouse), target);
        // Without a rectangle there is no item to hit, wherever the pointer is, so this holds for
        // every row.
        QCOMPARE(ScrollGesture::target(std::nullopt, mouse), ScrollTarget::noItem);
    }

    // A tray's bare steps: a quick run of steps is one gesture and one action, whatever units
    // the tray counts in; 0.35 s of quiet ends it. Sideways steps do nothing.
    void trayStepsMakeGestures() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        store.setMenuBarStyle(MenuBarStyle::oneTool);
        threeCandidates(store);
        QObject context;
        ScrollGesture gesture(store, kit.world.clock, &context);
        int actions = 0;
        ScrollBurst burst(kit.world.clock, &context, [&](const ScrollEvent& event) {
            actions += gesture.local(event, ScrollTarget::overItem) != Action::none ? 1 : 0;
        });

        // The steps come at 0, 0.2, 0.4, 0.6 and 0.8 s. They stay one gesture although they last
        // longer than 0.35 s together, because the quiet is counted from the latest step, not the
        // first.
        for (int i = 0; i < 5; ++i) {
            burst.step(-120, Qt::Vertical);
            kit.world.clock.advance(0.2);
        }
        QCOMPARE(actions, 1);
        QCOMPARE(store.focusedTool(), std::optional<QString>(QStringLiteral("codex")));

        kit.world.clock.advance(0.35);
        // A raw delta of -1 would be under the gesture's threshold of 1.5. It acts all the same,
        // so the burst must pass on the direction of a step and not its size.
        burst.step(-1, Qt::Vertical);
        QCOMPARE(actions, 2);
        QCOMPARE(store.focusedTool(), std::optional<QString>(QStringLiteral("grok")));

        kit.world.clock.advance(0.35);
        burst.step(120, Qt::Horizontal);
        QCOMPARE(actions, 2);
        // A vertical step within the same gesture still acts once: the sideways one took none.
        burst.step(120, Qt::Vertical);
        // Up from grok is codex. The clock hasn't moved since the sideways step, so that step
        // can't have used up the gesture's action.
        QCOMPARE(actions, 3);
        QCOMPARE(store.focusedTool(), std::optional<QString>(QStringLiteral("codex")));
    }
};

// No widgets are made here, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(ScrollGestureTest)
#include "tst_scrollgesture.moc"
