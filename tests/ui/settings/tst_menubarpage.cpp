// The Tray page: its previews, its tool tiles and its display settings, on a store of fakes.
#include "CheckAnnouncements.h"
#include "KeyboardWalk.h"
#include "LookRows.h"
#include "SettingsHarness.h"
#include "ShownContrast.h"
#include "model/SettingsEnums.h"
#include "platform/Defaults.h"
#include "ui/panel/Palettes.h"
#include "ui/settings/MenuBarPage.h"
#include "ui/settings/MenuBarToolTile.h"
#include "ui/settings/SegmentedPicker.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/StyleCard.h"

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

using Items = QList<UsageStore::MenuItem>;
using StoreChange = std::function<void(UsageStore&)>;
using PickerOf = std::function<SegmentedPicker*(MenuBarPage&)>;
using StoreHolds = std::function<bool(const UsageStore&)>;

// Builds the expected lists in the order written, and that order is part of each check, since
// QCOMPARE compares the lists element by element. A key ending in "#week" is a tool's weekly item,
// the bare key its session item: {"codex", 20}, {"codex#week", 55}.
Items items(std::initializer_list<std::pair<const char*, double>> list) {
    Items out;
    for (const auto& [key, percent] : list) {
        out.append({QString::fromLatin1(key), percent});
    }
    return out;
}

LimitBar bar(const char* id, double percent) {
    return StoreTestKit::bar(QString::fromLatin1(id), percent);
}

// What a screen reader is told of a tile's switch: whether it is a toggle, whether it is on, and
// whether it offers to toggle it.
struct HeardTile {
    // True only when the role is a check box and the state is checkable as well; a control that
    // meets just one of the two counts as no toggle.
    bool toggle = false;
    bool checked = false;
    bool offersToggle = false;
};

// Asks the button's accessible interface afresh on each call, so the answer is the state at that
// moment and a test may call it before and after a press. The interface belongs to Qt and isn't
// deleted here. The bool() is explicit because state.checked is a bit-field of an integer type,
// and brace initialisation may refuse to narrow it.
HeardTile heard(MenuBarToolTile& tile) {
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(tile.button());
    const QAccessible::State state = access->state();
    return {access->role() == QAccessible::CheckBox && state.checkable, bool(state.checked),
            access->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::toggleAction())};
}

}  // namespace

// QTest's columns and QFETCH carry their values through Qt's meta-type system, which these macros
// tell about the three function types. The macro specialises a Qt template, so it has to stand at
// global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(StoreChange)
Q_DECLARE_METATYPE(PickerOf)
Q_DECLARE_METATYPE(StoreHolds)

class TestMenuBarPage : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the store's reports, the hidden tools and the items the previews should then
    // draw, in order.
    void previewItems_data() {
        QTest::addColumn<QList<ProviderReport>>("reports");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<Items>("expected");
        // The sample is spelt out in numbers here. The next row compares with sampleItems()
        // itself, so this is the row that notices when the sample's values change.
        QTest::newRow("no reports: the sample")
            << QList<ProviderReport>{} << QStringList{}
            << items({{"claude", 64}, {"claude#week", 40}, {"codex", 12}});
        QTest::newRow("reports without bars: the sample")
            << QList<ProviderReport>{StoreTestKit::report("claude"), StoreTestKit::report("codex")}
            << QStringList{} << MenuBarPage::sampleItems();
        QTest::newRow("primary then secondary")
            << QList<ProviderReport>{StoreTestKit::report(
                   "codex", {bar("primary", 20), bar("secondary", 55)})}
            << QStringList{} << items({{"codex", 20}, {"codex#week", 55}});
        // The same two bars as the row before, the other way round, with the same result: the
        // bar's id decides which is the session and which the week, not its place in the list.
        QTest::newRow("secondary then primary")
            << QList<ProviderReport>{StoreTestKit::report(
                   "codex", {bar("secondary", 55), bar("primary", 20)})}
            << QStringList{} << items({{"codex", 20}, {"codex#week", 55}});
        // Three tools go in and one item comes out: codex is hidden, grok has no bars, and
        // claude's single bar gives the bare key without a "#week" companion.
        QTest::newRow("one bar: no weekly item, hidden and empty tools absent")
            << QList<ProviderReport>{StoreTestKit::report("claude", {bar("five_hour", 85)}),
                                     StoreTestKit::report("codex", {bar("primary", 20)}),
                                     StoreTestKit::report("grok")}
            << QStringList{"codex"} << items({{"claude", 85}});
        // Twenty bars with the same id and then a weekly one make 21 bars but only two items: the
        // first bar that isn't weekly gives 7, and seven_day gives 33 although it comes last.
        QTest::newRow("twenty bars: first session, first week")
            << QList<ProviderReport>{StoreTestKit::report(
                   "cursor", QList<LimitBar>(20, bar("other", 7)) << bar("seven_day", 33))}
            << QStringList{} << items({{"cursor", 7}, {"cursor#week", 33}});
    }
    // Calls the static function on the store directly, with no page built, so a failure here lies
    // in the choice of items and not in the drawing.
    void previewItems() {
        QFETCH(QList<ProviderReport>, reports);
        QFETCH(QStringList, hidden);
        QFETCH(Items, expected);
        SettingsHarness h;
        StoreTestKit::setReports(h.store, reports);
        h.store.setHiddenTools(QSet<QString>(hidden.begin(), hidden.end()));
        QCOMPARE(MenuBarPage::previewItems(h.store), expected);
    }

    // The style travels as an int and is cast back in the test. Rows for the one-tool style expect
    // a pair, session and week, of a single tool; rows for other styles expect one session item
    // per tool.
    void shownItems_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<Items>("given");
        QTest::addColumn<Items>("shown");
        const int oneTool = int(MenuBarStyle::oneTool);
        const int rings = int(MenuBarStyle::ringsAndPercent);
        QTest::newRow("one tool, sample") << oneTool << MenuBarPage::sampleItems()
                                          << items({{"claude", 64}, {"claude#week", 40}});
        QTest::newRow("other styles, sample")
            << rings << MenuBarPage::sampleItems() << items({{"claude", 64}, {"codex", 12}});
        // With no weekly item given, the one-tool card still needs a second value. The rows fit
        // the first value plus 30, held at 100: 85 gives 100 rather than 115, 40 gives 70, and
        // further down 10 gives 40.
        QTest::newRow("one tool, one bar at 85")
            << oneTool << items({{"claude", 85}}) << items({{"claude", 85}, {"claude#week", 100}});
        QTest::newRow("one tool, one bar at 40")
            << oneTool << items({{"claude", 40}}) << items({{"claude", 40}, {"claude#week", 70}});
        // The weekly item is found by its key, not by standing next to the session item: claude
        // lies between the two and is left out.
        QTest::newRow("one tool, weekly item further on")
            << oneTool << items({{"codex", 20}, {"claude", 1}, {"codex#week", 55}})
            << items({{"codex", 20}, {"codex#week", 55}});
        // A "#" at the very start doesn't mark a weekly item of a nameless tool. The item is taken
        // as a tool called "week" at 10, and its weekly partner becomes "week#week".
        QTest::newRow("one tool, key starting with #")
            << oneTool << items({{"#week", 10}}) << items({{"week", 10}, {"week#week", 40}});
        QTest::newRow("one tool, nothing") << oneTool << Items{} << Items{};
        QTest::newRow("activity drops weekly items")
            << int(MenuBarStyle::activity)
            << items({{"codex", 20}, {"codex#week", 55}, {"grok", 3}})
            << items({{"codex", 20}, {"grok", 3}});
    }
    void shownItems() {
        QFETCH(int, style);
        QFETCH(Items, given);
        QFETCH(Items, shown);
        QCOMPARE(StyleCard::shownItems(MenuBarStyle(style), given), shown);
    }

    // The first four columns are the conditions, the last three what the tile should say. "scroll"
    // stands for the one-tool style, which changes the wording: Hidden becomes Skipped, and Shown
    // becomes In scroll list.
    void tileStates_data() {
        QTest::addColumn<bool>("bars");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("scroll");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("symbol");
        const QString notConnected = QStringLiteral("Not connected — log in from Tools");
        const QString logIn = QStringLiteral("Log in to Codex from the Tools page first");
        const QString hide = QStringLiteral("Hide Codex from the tray and panel");
        const QString show = QStringLiteral("Show Codex in the tray and panel");
        QTest::newRow("no numbers")
            << false << false << false << false << notConnected << logIn << "circle";
        // Having no numbers outranks the rest: a tool that is also hidden, in the one-tool style,
        // still reads as not connected, and its help speaks of logging in rather than of showing
        // it.
        QTest::newRow("no numbers, hidden, scroll")
            << false << false << true << true << notConnected << logIn << "circle";
        QTest::newRow("hidden") << true << false << true << false << "Hidden" << show << "circle";
        QTest::newRow("skipped") << true << false << true << true << "Skipped" << show << "circle";
        QTest::newRow("shown") << true << false << false << false << "Shown" << hide
                               << "checkmark.circle.fill";
        QTest::newRow("in scroll list") << true << false << false << true << "In scroll list"
                                        << hide << "checkmark.circle.fill";
        // A paused tool counts as having numbers even with no bars, so it reads as shown and can
        // be switched, unlike the first row, which differs only in the pause.
        QTest::newRow("paused without bars has numbers")
            << false << true << false << false << "Shown" << hide << "checkmark.circle.fill";
    }
    // Each row of the tile's state table, and what the tile lets the user do in it.
    void tileStates() {
        QFETCH(bool, bars);
        QFETCH(bool, paused);
        QFETCH(bool, hidden);
        QFETCH(bool, scroll);
        QFETCH(QString, status);
        QFETCH(QString, help);
        QFETCH(QString, symbol);
        SettingsHarness h;
        const QString codex = QStringLiteral("codex");
        // Everything is set in the store before the tile is built, so the checks below read the
        // state the tile takes up in its constructor, not one reached through a later change.
        h.store.setMenuBarStyle(scroll ? MenuBarStyle::oneTool : MenuBarStyle::ringsOnly);
        if (paused) {
            h.store.setPaused(codex, true);
        }
        if (bars) {
            StoreTestKit::setLimits(h.store, codex, {bar("primary", 10)});
        }
        h.store.setHiddenTools(hidden ? QSet<QString>{codex} : QSet<QString>{});
        // The tile is declared after the harness and is therefore destroyed before it, while the
        // store it was given still exists. Keep this order in the other tests too.
        MenuBarToolTile tile(*ToolInfo::find(codex), h.store);
        const MenuBarToolTile::State state = tile.shownState();
        QCOMPARE(state.status, status);
        QCOMPARE(state.help, help);
        QCOMPARE(state.symbol, symbol);
        QCOMPARE(tile.button()->toolTip(), help);
        // The one condition behind the checks that follow: the button is enabled with numbers, the
        // picker needs the tool unhidden as well, and the tile is dimmed exactly when there are
        // none.
        const bool numbers = bars || paused;
        QCOMPARE(tile.button()->isEnabled(), numbers);
        // The tile is never shown in this test, so isVisible() would be false in each row.
        // isVisibleTo() asks whether the picker would appear if the tile did.
        QCOMPARE(tile.picker()->isVisibleTo(&tile), !scroll);
        QCOMPARE(tile.picker()->isEnabled(), numbers && !hidden);
        QCOMPARE(tile.dimmed(), !numbers);
        QCOMPARE(tile.button()->isChecked(), numbers && !hidden);

        // A click switches a tool with numbers and is ignored without.
        QTest::mouseClick(tile.button(), Qt::LeftButton);
        // With numbers the click flips the hidden state; without, it stays as it was. In the row
        // without numbers that starts hidden, codex must still be hidden afterwards.
        const bool nowHidden = numbers ? !hidden : hidden;
        QCOMPARE(h.store.hiddenTools().contains(codex), nowHidden);
        // The stored list is checked besides the store's own set, so a switch that changed only
        // memory would fail. A key that was never written reads as an empty list, meaning nothing
        // hidden.
        QCOMPARE(h.kit.defaults()
                     .stringList(QStringLiteral("hiddenTools"))
                     .value_or(QStringList())
                     .contains(codex),
                 nowHidden);
        if (numbers) {
            QCOMPARE(tile.shownState().hidden, nowHidden);
        }
    }

    // However the tile is pressed, by the mouse, by Space or by a screen reader's "Toggle" (which
    // toggles the button without clicking it), the tool and the tile's check change together,
    // and the reader is told once per press. A tool without numbers can't be switched.
    void tileIsAToggleOfItsTool_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("numbers");
        QTest::newRow("mouse") << "mouse" << true;
        QTest::newRow("Space") << "space" << true;
        QTest::newRow("reader's toggle") << "reader" << true;
        QTest::newRow("reader's toggle, no numbers") << "reader" << false;
    }
    // Presses the same tile twice, so each way of pressing has to hide the tool and bring it back.
    // For a tool without numbers both presses must leave everything alone.
    void tileIsAToggleOfItsTool() {
        QFETCH(QString, way);
        QFETCH(bool, numbers);
        SettingsHarness h;
        const QString codex = QStringLiteral("codex");
        if (numbers) {
            StoreTestKit::setLimits(h.store, codex, {bar("primary", 10)});
        }
        MenuBarToolTile tile(*ToolInfo::find(codex), h.store);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        QAbstractButton* button = tile.button();
        const auto press = [&] {
            if (way == QStringLiteral("mouse")) {
                QTest::mouseClick(button, Qt::LeftButton);
            } else if (way == QStringLiteral("space")) {
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, Qt::Key_Space);
            } else {
                QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
                    QAccessibleActionInterface::toggleAction());
            }
        };
        // A function rather than a value, because the store changes between rounds and the
        // expected check has to be worked out after each press.
        const auto shown = [&] {
            return numbers && !h.store.hiddenTools().contains(codex);
        };
        // Made once the tile is built and on screen, so announcements from setting it up aren't
        // counted as answers to a press.
        CheckAnnouncements announcements;
        QVERIFY(heard(tile).toggle);
        QCOMPARE(heard(tile).checked, numbers);
        QCOMPARE(heard(tile).offersToggle, numbers);
        // The value is the hidden state expected after the press: first true, then false. Each
        // round expects a list of exactly one button, so a second announcement for the same press
        // fails, and so does one left over from the round before.
        for (const bool hiddenAfter : {true, false}) {
            press();
            QCOMPARE(h.store.hiddenTools().contains(codex), numbers && hiddenAfter);
            QCOMPARE(button->isChecked(), shown());
            QCOMPARE(heard(tile).checked, shown());
            QCOMPARE(announcements.take(), numbers ? QList<QObject*>{button} : QList<QObject*>{});
        }
    }

    // The check follows the store whoever changes it (another window on the same store, a login
    // that brings the tool back, numbers that go), and the reader is told; a change that leaves
    // the tool as it was says nothing.
    void tileCheckFollowsTheStore_data() {
        // The changes are stored as functions and run later, after this function has returned.
        // Those that use codex therefore capture it by value; a reference would dangle by then.
        QTest::addColumn<bool>("hiddenBefore");
        QTest::addColumn<StoreChange>("change");
        QTest::addColumn<bool>("shownAfter");
        const QString codex = QStringLiteral("codex");
        QTest::newRow("hidden elsewhere")
            << false << StoreChange([=](UsageStore& s) { s.setHiddenTools({codex}); }) << false;
        QTest::newRow("brought back by a login")
            << true << StoreChange([=](UsageStore& s) { s.onWebLoginFinished(codex); }) << true;
        // The tool isn't hidden here, yet the check must go: a tile is checked only while its tool
        // both has numbers and isn't hidden.
        QTest::newRow("its numbers gone")
            << false << StoreChange([=](UsageStore& s) { StoreTestKit::setLimits(s, codex, {}); })
            << false;
        QTest::newRow("another tool hidden") << false << StoreChange([](UsageStore& s) {
            s.setHiddenTools({QStringLiteral("claude")});
        }) << true;
    }
    void tileCheckFollowsTheStore() {
        QFETCH(bool, hiddenBefore);
        QFETCH(StoreChange, change);
        QFETCH(bool, shownAfter);
        SettingsHarness h;
        const QString codex = QStringLiteral("codex");
        // Codex needs numbers from the start, or the tile would be unchecked whatever hiddenBefore
        // says and the first check below would fail for the rows that begin shown.
        StoreTestKit::setLimits(h.store, codex, {bar("primary", 10)});
        h.store.setHiddenTools(hiddenBefore ? QSet<QString>{codex} : QSet<QString>{});
        MenuBarToolTile tile(*ToolInfo::find(codex), h.store);
        QCOMPARE(tile.button()->isChecked(), !hiddenBefore);
        CheckAnnouncements announcements;
        change(h.store);
        QCOMPARE(tile.button()->isChecked(), shownAfter);
        QCOMPARE(heard(tile).checked, shownAfter);
        // The check began as !hiddenBefore, so an announcement is due only if shownAfter differs
        // from that. Hidden elsewhere goes from true to false and expects one; another tool hidden
        // stays true and expects none.
        QCOMPARE(announcements.take(),
                 shownAfter == !hiddenBefore ? QList<QObject*>{} : QList<QObject*>{tile.button()});
    }

    // A segment writes only its own tool's entry; an unknown stored metric shows "Session".
    void metricSegments() {
        // The numbers given to codex matter: the picker is enabled only for a tool that has them,
        // and a click on a disabled segment would do nothing.
        SettingsHarness h;
        h.store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        StoreTestKit::setLimits(h.store, QStringLiteral("codex"), {bar("primary", 10)});
        // Three different cases in one map: a value no segment stands for, another tool's valid
        // choice, and an entry for a tool that isn't known.
        h.store.setToolMetrics({{QStringLiteral("codex"), QStringLiteral("Fortnightly")},
                                {QStringLiteral("claude"), QStringLiteral("Both")},
                                {QStringLiteral("mystery"), QStringLiteral("Weekly")}});
        MenuBarToolTile tile(*ToolInfo::find(QStringLiteral("codex")), h.store);
        QCOMPARE(tile.picker()->currentIndex(), 0);
        QTest::mouseClick(tile.picker()->segment(1), Qt::LeftButton);
        // The whole map is compared, so the click must change codex to Weekly and carry the other
        // two entries over untouched, the unknown tool's included.
        const QMap<QString, QString> expected{
            {QStringLiteral("codex"), QStringLiteral("Weekly")},
            {QStringLiteral("claude"), QStringLiteral("Both")},
            {QStringLiteral("mystery"), QStringLiteral("Weekly")}};
        QCOMPARE(h.store.toolMetrics(), expected);
        QCOMPARE(h.kit.defaults().stringMap(QStringLiteral("toolMetrics")), expected);
        QCOMPARE(tile.picker()->currentIndex(), 1);
    }

    // A screen reader's "Toggle" on a segment (which checks it without a click) is kept as a click
    // is: the store holds the choice, the panel's and tray's views are told, the segment is heard
    // checked and the one before it unchecked.
    void readersChoiceOnPickersIsKept_data() {
        // The pickers belong to a page that doesn't exist yet when the rows are made, so each row
        // holds a function that finds its picker once the test has built one.
        QTest::addColumn<PickerOf>("picker");
        QTest::addColumn<int>("segment");
        QTest::addColumn<StoreHolds>("kept");
        QTest::newRow("Numbers show: % left") << PickerOf([](MenuBarPage& page) {
            return page.numbersShow();
        }) << 1 << StoreHolds([](const UsageStore& s) {
            return s.showsLeft() &&
                   s.environment().groupDefaults.boolean(QStringLiteral("dashShowLeft")) == true;
        });
        QTest::newRow("Codex's number: Weekly") << PickerOf([](MenuBarPage& page) {
            return page.tile(QStringLiteral("codex"))->picker();
        }) << 1 << StoreHolds([](const UsageStore& s) {
            return s.metric(QStringLiteral("codex")) == ToolMetric::week &&
                   s.environment()
                           .defaults.stringMap(QStringLiteral("toolMetrics"))
                           .value_or(QMap<QString, QString>())
                           .value(QStringLiteral("codex")) == QStringLiteral("Weekly");
        });
    }
    void readersChoiceOnPickersIsKept() {
        QFETCH(PickerOf, picker);
        QFETCH(int, segment);
        QFETCH(StoreHolds, kept);
        SettingsHarness h;
        h.store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        StoreTestKit::setLimits(h.store, QStringLiteral("codex"), {bar("primary", 10)});
        MenuBarPage page(h.store);
        SegmentedPicker& chooser = *picker(page);
        // These three checks fix the starting point: the picker can be used, stands on its first
        // segment, and the choice isn't kept yet. Without them the checks after the action could
        // pass on a state that was there before it.
        QVERIFY(chooser.isEnabled());
        QCOMPARE(chooser.currentIndex(), 0);
        QVERIFY(!kept(h.store));
        QSignalSpy changes(&h.store, &UsageStore::changed);
        CheckAnnouncements announcements;
        QAccessible::queryAccessibleInterface(chooser.segment(segment))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(kept(h.store));
        QVERIFY(!changes.isEmpty());
        QCOMPARE(chooser.currentIndex(), segment);
        const QList<QObject*> told = announcements.take();
        // Asks only that both segments are among those announced, the one gaining the check and
        // the one losing it; their order and how often they were told are left open.
        QVERIFY(told.contains(chooser.segment(segment)));
        QVERIFY(told.contains(chooser.segment(0)));
        QVERIFY(QAccessible::queryAccessibleInterface(chooser.segment(segment))->state().checked);
    }

    // A style card stores its style, even when it is already chosen; the footer and the checks
    // follow.
    void styleCards() {
        SettingsHarness h;
        h.store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        MenuBarPage page(h.store);
        page.resize(540, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        StyleCard* rings = page.styleCard(MenuBarStyle::ringsAndPercent);
        QVERIFY(rings->selected());
        // The saved value is taken away while the card stays selected, so the text found after the
        // click can only have been written by that click. Left in place, the old value would let
        // the check pass with nothing stored.
        h.kit.defaults().remove(QStringLiteral("menuBarStyle"));
        QTest::mouseClick(rings, Qt::LeftButton);
        QCOMPARE(h.kit.defaults().string(QStringLiteral("menuBarStyle")),
                 QStringLiteral("Rings + %"));
        QVERIFY(page.toolsFooter()->text().startsWith(QStringLiteral("Click a tool")));
        QVERIFY(page.tile(QStringLiteral("claude"))->picker()->isVisibleTo(&page));

        QTest::mouseClick(page.styleCard(MenuBarStyle::oneTool), Qt::LeftButton);
        QCOMPARE(h.store.menuBarStyle(), MenuBarStyle::oneTool);
        QVERIFY(page.styleCard(MenuBarStyle::oneTool)->selected());
        QVERIFY(!rings->selected());
        QVERIFY(page.toolsFooter()->text().startsWith(QStringLiteral("Ticked tools")));
        // Compared with the check before the switch of style, this shows that a page already open
        // hides its pickers when the one-tool style is chosen, without being built again.
        QVERIFY(!page.tile(QStringLiteral("claude"))->picker()->isVisibleTo(&page));
        // Five tools: the last row holds one tile.
        QCOMPARE(page.tileOrder(), ToolIds::all());
    }

    // A tool without numbers has its tile dimmed, but the line that says what to do reads at
    // 4.5:1, in either look.
    void dimmedTileSaysWhatToDo_data() { addLookRows(); }
    // The store is given no reports, so grok has no numbers and its tile is the dimmed kind.
    void dimmedTileSaysWhatToDo() {
        QFETCH(bool, dark);
        SettingsHarness h;
        MenuBarPage page(h.store);
        page.setPalette(dark ? Palettes::dark() : Palettes::light());
        // Makes the page paint its palette's background, so the ground behind the text is that of
        // the look under test.
        page.setAutoFillBackground(true);
        page.resize(540, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        MenuBarToolTile* tile = page.tile(QStringLiteral("grok"));
        QVERIFY(!tile->button()->isEnabled());
        QLabel& line = *tile->statusLine();
        QCOMPARE(line.text(), QStringLiteral("Not connected — log in from Tools"));
        // The colours are taken from an image of the line as it is shown, not from the palette, so
        // any dimming applied while painting lowers the contrast measured here.
        const ShownColours shown = shownColours(shownImage(line));
        QVERIFY2(shown.contrast() >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3")
                                                         .arg(shown.ink.name(), shown.ground.name())
                                                         .arg(shown.contrast(), 0, 'f', 2)));
    }

    // Tab reaches every style card and every tile that can be switched, each showing that it has
    // the focus, and the page stays at its width while the focus moves.
    void keyboardReachesCardsAndTiles() {
        // Claude and codex get numbers because a tile's button is disabled without them, and a
        // disabled button can't take the focus. The other tools' tiles are therefore not among the
        // controls wanted.
        SettingsHarness h;
        StoreTestKit::setLimits(h.store, QStringLiteral("claude"),
                                {StoreTestKit::bar("primary", 5)});
        StoreTestKit::setLimits(h.store, QStringLiteral("codex"),
                                {StoreTestKit::bar("primary", 5)});
        MenuBarPage page(h.store);
        page.resize(540, 520);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QList<QWidget*> reached = tabWalk(page, 40);
        auto* area = page.findChild<QScrollArea*>();
        // Moving the focus can make a scroll area scroll to show the focused widget. A value of 0
        // after the walk means the page wasn't left shifted sideways.
        QCOMPARE(area->horizontalScrollBar()->value(), 0);
        QList<QWidget*> wanted;
        // Takes the styles from the settings' own list, so a style added there is checked here
        // without a change to this test.
        for (MenuBarStyle style : SettingsEnums::allMenuBarStyles()) {
            wanted.append(page.styleCard(style));
        }
        wanted.append(page.tile(QStringLiteral("claude"))->button());
        wanted.append(page.tile(QStringLiteral("codex"))->button());
        for (QWidget* control : wanted) {
            // Only membership is checked, so the order of the walk and any further controls on the
            // way are free. The control's accessible name is the message that tells which one
            // failed.
            QVERIFY2(reached.contains(control), qPrintable(control->accessibleName()));
            QVERIFY2(showsFocusMark(*control), qPrintable(control->accessibleName()));
        }
    }

    // "Numbers show" redraws every view, then reloads the widgets at once, each time; the
    // credits switch reads again once.
    void displaySettings() {
        SettingsHarness h;
        MenuBarPage page(h.store);
        QCOMPARE(page.numbersShow()->currentIndex(), 0);
        // Waits for a refresh under way to end before the counts are taken. One finishing later
        // could add to them and be mistaken for the work of a click.
        QTRY_VERIFY(!h.store.refreshing());
        const int reloads = h.kit.fakes.sync.reloads;
        QSignalSpy changes(&h.store, &UsageStore::changed);
        QTest::mouseClick(page.numbersShow()->segment(1), Qt::LeftButton);
        QCOMPARE(h.kit.world.groupDefaults->boolean(QStringLiteral("dashShowLeft")), true);
        QVERIFY(h.store.showsLeft());
        QVERIFY(changes.size() >= 1);
        QCOMPARE(h.kit.fakes.sync.reloads, reloads + 1);
        QTest::mouseClick(page.numbersShow()->segment(0), Qt::LeftButton);
        // Counted from the first baseline, so 2 means one reload for each of the two clicks: going
        // back to the first segment reloads just as leaving it did.
        QCOMPARE(h.kit.fakes.sync.reloads, reloads + 2);
        QVERIFY(!h.store.showsLeft());

        const int refreshes = h.refreshes();
        QVERIFY(page.credits()->isChecked());
        QTest::mouseClick(page.credits(), Qt::LeftButton);
        QCOMPARE(h.kit.defaults().boolean(QStringLiteral("showClaudeCredits")), false);
        // Exactly one more than the count taken just before the click: turning the credits off
        // must start a reading, and must not start two.
        QCOMPARE(h.refreshes(), refreshes + 1);
    }

    // Levels within 0 to 100 are cut to a whole number, so 92.7 gives 92 where rounding would give
    // 93. Values outside that range, or not finite, give 90 instead of being held at the nearest
    // end: 150 becomes 90, not 100.
    void criticalNote_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("shown");
        QTest::newRow("95") << 95.0 << 95;
        QTest::newRow("92.7 truncated") << 92.7 << 92;
        QTest::newRow("not a number") << std::nan("") << 90;
        QTest::newRow("infinite") << HUGE_VAL << 90;
        QTest::newRow("above 100") << 150.0 << 90;
        QTest::newRow("below 0") << -3.0 << 90;
    }
    void criticalNote() {
        QFETCH(double, level);
        QFETCH(int, shown);
        QCOMPARE(MenuBarPage::criticalLevelShown(level), shown);
        SettingsHarness h;
        // Only finite levels are saved. For the other two rows the setting stays unset, so the
        // page is checked with no level stored, while 150 and -3 are saved and must still show as
        // 90.
        if (std::isfinite(level)) {
            h.kit.defaults().setNumber(QStringLiteral("alertCriticalLevel"), level);
        }
        MenuBarPage page(h.store);
        QCOMPARE(page.criticalNoteLabel()->text(),
                 QStringLiteral("At %1% or more the tray ring turns red and blinks so you "
                                "notice before you hit the limit.")
                     .arg(std::isfinite(level) ? shown : 90));
    }
};

// Supplies main() with the application object that widgets need and runs the private slots,
// pairing each test with the slot of the same name ending in _data. The class is declared in a
// source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestMenuBarPage)
#include "tst_menubarpage.moc"
