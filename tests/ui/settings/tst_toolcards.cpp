// The Tools page: the card's rules, the two groups, and what the cards and their details do on
// a store of fakes.
#include "LookRows.h"
#include "ScopedTimeZone.h"
#include "SettingsHarness.h"
#include "ShownContrast.h"
#include "model/SettingsEnums.h"
#include "platform/Defaults.h"
#include "ui/kit/FittedLabel.h"
#include "ui/panel/Palettes.h"
#include "ui/settings/AntigravityGoogleRow.h"
#include "ui/settings/AntigravityHeaderButton.h"
#include "ui/settings/BrowserWait.h"
#include "ui/settings/LimitRowBar.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/StatusPill.h"
#include "ui/settings/ToolCard.h"
#include "ui/settings/ToolCardDetails.h"
#include "ui/settings/ToolsPage.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

namespace {

using Kind = ConnectionState::Kind;
using ActionKind = ToolCardRules::Action::Kind;

// A tool's facts with `bars` bars of 40 % (no report when `bars` is -1).
ToolCardFacts facts(const QString& id, int bars, const QString& error = {}) {
    // Builds the facts in three steps that depend on `bars`: -1 leaves the report unset, 0 gives a
    // report without bars, and a positive number repeats the same 40 % bar that often. The error
    // is stored inside the report, so an error passed together with -1 would be dropped.
    ToolCardFacts f;
    // An id that ToolInfo doesn't know still gets a tool, with the id used for its first two
    // fields, so the "unknown tool" row can run the rules without an empty optional being read.
    f.tool = ToolInfo::find(id).value_or(ToolInfo{id, id, QStringLiteral("Someone"), {}, {}, true});
    if (bars >= 0) {
        ProviderReport report = StoreTestKit::report(id);
        for (int i = 0; i < bars; ++i) {
            report.limits.append(StoreTestKit::bar(QStringLiteral("five_hour"), 40));
        }
        if (!error.isEmpty()) {
            report.limitsError = error;
        }
        f.report = report;
    }
    return f;
}

// Written into the status column where statusText() returns no value. An empty string could not do
// this job, because it would look the same as a status line that is there but blank.
const QString kNone = QStringLiteral("-");

// Lets a chain of posted events run: one round of processEvents() may post further work, so three
// rounds are made. Deferred deletions are then sent by hand, since no event loop is running that
// would carry out a deleteLater(). Any child pointer a test looked up before calling this may be
// dangling afterwards and has to be looked up again.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Choosing an item of a pop-up as a user does.
void choose(QComboBox* picker, const QString& text) {
    // A text that isn't in the list gives index -1. QVERIFY2 then records the failure and leaves
    // this helper, but the calling test goes on, so a later check there may fail as a consequence.
    const int index = picker->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    picker->setCurrentIndex(index);
    // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so it is
    // emitted here. It also goes out when the index was already the current one, which is how a
    // test can make the same choice twice.
    emit picker->activated(index);
}

}  // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one with the same name plus
// `_data`, once per row. Each test that touches a store builds its own SettingsHarness, so nothing
// carries over between tests or rows. The rules, the button's look and the bar's fill are checked
// through static functions without a widget; the other tests build cards, a page or the whole
// settings view and change the store beneath them.
class TestToolCards : public QObject {
    Q_OBJECT

private slots:
    // The rows share one variable `f`. Streaming it into a row copies its value, so a later change
    // doesn't reach earlier rows, but it does carry into later ones until `f` is assigned afresh.
    // Moving or inserting a row therefore needs a look at what `f` holds at that point.
    void rules_data() {
        QTest::addColumn<ToolCardFacts>("facts");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stateText");
        QTest::addColumn<QString>("status");  // "-": no status line
        QTest::addColumn<bool>("details");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("help");

        // Being unavailable outranks the numbers: the tool has a bar, which would otherwise make
        // it connected, and yet it is coming soon and has no details. The action is still the
        // login one, with its help text.
        ToolCardFacts f = facts(QStringLiteral("grok"), 1);
        f.tool.available = false;
        QTest::newRow("not available") << f << int(Kind::comingSoon) << "" << kNone << false
                                       << int(ActionKind::logIn) << "Log in with grok.com";

        // A needed login outranks old bars. Two bars are present, but the state is not connected,
        // there is no status line and the button offers the login.
        f = facts(QStringLiteral("claude"), 2);
        f.claudeNeedsLogin = true;
        f.claudeVia = QStringLiteral("claude.ai");
        QTest::newRow("claude needs a login, bars from before")
            << f << int(Kind::notConnected) << "" << kNone << true << int(ActionKind::logIn)
            << "Log in with claude.ai";
        // No source is set here and the help still names claude.ai, so the website in the login
        // text comes from the tool and not from the source last read.
        QTest::newRow("claude without a report")
            << facts(QStringLiteral("claude"), -1) << int(Kind::notConnected) << "" << kNone << true
            << int(ActionKind::logIn) << "Log in with claude.ai";
        // With bars but no stored source, the tool's own name fills both texts. Nothing says the
        // website was the source, so no logout is offered.
        QTest::newRow("claude with bars and no via")
            << facts(QStringLiteral("claude"), 1) << int(Kind::connected) << "Claude"
            << "Reading from Claude" << true << int(ActionKind::none) << "";
        // The source decides the button for a connected Claude: claude.ai gives Log Out, while
        // Claude Code in the next row gives none. Both rows use the same `f`, with just the source
        // changed.
        f = facts(QStringLiteral("claude"), 1);
        f.claudeVia = QStringLiteral("claude.ai");
        QTest::newRow("claude through the website")
            << f << int(Kind::connected) << "claude.ai"
            << "Reading from claude.ai" << true << int(ActionKind::logOut)
            << "Log out of claude.ai";
        f.claudeVia = QStringLiteral("Claude Code");
        QTest::newRow("claude through Claude Code")
            << f << int(Kind::connected) << "Claude Code"
            << "Reading from Claude Code" << true << int(ActionKind::none) << "";
        // The error becomes both the state's text and the status line, with its tags untouched.
        // The rules neither strip nor escape; headerTexts() checks that the label then shows such
        // text as plain text.
        QTest::newRow("claude failing")
            << facts(QStringLiteral("claude"), 0, QStringLiteral("<b>Rate</b> limited"))
            << int(Kind::problem) << "<b>Rate</b> limited"
            << "<b>Rate</b> limited" << true << int(ActionKind::logIn) << "Log in with claude.ai";
        // A report with no bars and no error counts the same as having no report at all: not
        // connected, no status line, login offered.
        QTest::newRow("claude with an empty report")
            << facts(QStringLiteral("claude"), 0) << int(Kind::notConnected) << "" << kNone << true
            << int(ActionKind::logIn) << "Log in with claude.ai";

        // In the Antigravity rows the rules answer with one action kind and an empty help text,
        // whatever the state. Which button that becomes is settled by
        // AntigravityHeaderButton::look(), tested in headerButtonLooks().
        QTest::newRow("antigravity with bars, no via stored")
            << facts(QStringLiteral("gemini"), 1) << int(Kind::connected)
            << "Antigravity on this computer"
            << "Reading from Antigravity on this computer" << true << int(ActionKind::antigravity)
            << "";
        f = facts(QStringLiteral("gemini"), 1);
        f.antigravityVia = QStringLiteral("your Google account");
        QTest::newRow("antigravity through Google")
            << f << int(Kind::connected) << "your Google account"
            << "Reading from your Google account" << true << int(ActionKind::antigravity) << "";
        // An installed Antigravity without bars is a problem and not a missing connection, and the
        // line tells the user to open it. In the next row a reported error takes the place of that
        // hint.
        f = facts(QStringLiteral("gemini"), 0);
        f.antigravityInstalled = true;
        QTest::newRow("antigravity installed and silent")
            << f << int(Kind::problem) << "Open Antigravity to update Gemini"
            << "Open Antigravity to update Gemini" << true << int(ActionKind::antigravity) << "";
        f = facts(QStringLiteral("gemini"), 0, QStringLiteral("Antigravity error"));
        f.antigravityInstalled = true;
        QTest::newRow("antigravity installed with an error")
            << f << int(Kind::problem) << "Antigravity error"
            << "Antigravity error" << true << int(ActionKind::antigravity) << "";
        // The error from the row above is still in `f`; just the installed flag changes. That
        // alone turns the problem into a plain "not connected" and removes the status line.
        f.antigravityInstalled = false;
        QTest::newRow("antigravity not installed, error kept quiet")
            << f << int(Kind::notConnected) << "" << kNone << true << int(ActionKind::antigravity)
            << "";

        QTest::newRow("codex failing")
            << facts(QStringLiteral("codex"), 0, QStringLiteral("Took too long"))
            << int(Kind::problem) << "Took too long"
            << "Took too long" << true << int(ActionKind::logIn) << "Log in with chatgpt.com";
        // Compare with the row above, where an error on an empty report is a problem. With
        // needsLogin set, the state is not connected and the error text doesn't appear, so the
        // login check has to come before the error check.
        f = facts(QStringLiteral("codex"), 0, QStringLiteral("Not logged in"));
        f.needsLogin = true;
        QTest::newRow("codex needing a login hides its error")
            << f << int(Kind::notConnected) << "" << kNone << true << int(ActionKind::logIn)
            << "Log in with chatgpt.com";
        f = facts(QStringLiteral("codex"), 1);
        f.via = QStringLiteral("Codex app");
        QTest::newRow("codex through the app")
            << f << int(Kind::connected) << "Codex app"
            << "Reading from Codex app" << true << int(ActionKind::none) << "";
        // The same bars and tool as in the row before, with the source changed from the app to the
        // website. That brings the logout button, as it does for Claude.
        f.via = QStringLiteral("chatgpt.com");
        QTest::newRow("codex through its website")
            << f << int(Kind::connected) << "chatgpt.com"
            << "Reading from chatgpt.com" << true << int(ActionKind::logOut)
            << "Log out of chatgpt.com";
        QTest::newRow("codex with bars and no via")
            << facts(QStringLiteral("codex"), 1) << int(Kind::connected) << "Codex"
            << "Reading from Codex" << true << int(ActionKind::none) << "";
        QTest::newRow("cursor with an empty report and no error")
            << facts(QStringLiteral("cursor"), 0) << int(Kind::notConnected) << "" << kNone << true
            << int(ActionKind::logIn) << "Log in with cursor.com";

        // Pausing replaces the status line and takes away the login button of a tool without a
        // report, because missing numbers are no sign of a lost login while nothing is read. The
        // details stay available, and the pause switch is among them.
        f = facts(QStringLiteral("cursor"), -1);
        f.paused = true;
        QTest::newRow("paused and not connected: no login offered")
            << f << int(Kind::notConnected) << ""
            << "Paused — not reading for now" << true << int(ActionKind::none) << "";
        // Pausing hides the login offer unless the login is known to be gone. `f` is still paused
        // here, and setting needsLogin brings the button back while the status line keeps saying
        // paused.
        f.needsLogin = true;
        QTest::newRow("paused with its login gone")
            << f << int(Kind::notConnected) << ""
            << "Paused — not reading for now" << true << int(ActionKind::logIn)
            << "Log in with cursor.com";
        // connectionState() leaves pausing out of its answer: a paused tool with bars is still
        // connected. The pill's own paused state is put on by the card, as pausedCard() checks.
        f = facts(QStringLiteral("grok"), 1);
        f.paused = true;
        QTest::newRow("paused while connected")
            << f << int(Kind::connected) << "Grok"
            << "Paused — not reading for now" << true << int(ActionKind::none) << "";
        // Grok has no details while it is neither connected, paused nor being resumed. The
        // following rows take these cases one by one; claude and codex keep their details when not
        // connected.
        QTest::newRow("grok not connected: no details")
            << facts(QStringLiteral("grok"), -1) << int(Kind::notConnected) << "" << kNone << false
            << int(ActionKind::logIn) << "Log in with grok.com";
        QTest::newRow("grok failing: no details")
            << facts(QStringLiteral("grok"), 0, QStringLiteral("Grok changed"))
            << int(Kind::problem) << "Grok changed"
            << "Grok changed" << false << int(ActionKind::logIn) << "Log in with grok.com";
        f = facts(QStringLiteral("grok"), -1);
        f.paused = true;
        QTest::newRow("grok paused")
            << f << int(Kind::notConnected) << ""
            << "Paused — not reading for now" << true << int(ActionKind::none) << "";
        // Resumed on its card, until the read that follows has ended.
        f = facts(QStringLiteral("grok"), 0);
        // The report is empty and the tool is no longer paused, which for Grok would mean no
        // details. The resuming flag keeps them, so the card doesn't fold up under the user
        // between switching the pause off and the new numbers arriving.
        f.resuming = true;
        QTest::newRow("grok being resumed keeps its details")
            << f << int(Kind::notConnected) << "" << kNone << true << int(ActionKind::logIn)
            << "Log in with grok.com";
        // A bar isn't enough for an id the rules don't know: the state stays not connected and
        // there is no button, though details are still offered.
        QTest::newRow("unknown tool")
            << facts(QStringLiteral("mystery"), 1) << int(Kind::notConnected) << "" << kNone << true
            << int(ActionKind::none) << "";
    }
    // Connection state, status line, details offered and header button for each case.
    void rules() {
        // From here to the end of the slot the fetched `facts` hides the helper function of the
        // same name, so new facts can't be built inside this test; they belong in the data slot.
        QFETCH(ToolCardFacts, facts);
        QFETCH(int, kind);
        QFETCH(QString, stateText);
        QFETCH(QString, status);
        QFETCH(bool, details);
        QFETCH(int, action);
        QFETCH(QString, help);
        const ConnectionState state = ToolCardRules::connectionState(facts);
        QCOMPARE(int(state.kind), kind);
        QCOMPARE(state.text, stateText);
        // The optional is folded into a string, so one column can hold both outcomes: a text, or
        // the "-" that means no status line.
        QCOMPARE(ToolCardRules::statusText(facts).value_or(kNone), status);
        QCOMPARE(ToolCardRules::hasDetails(facts), details);
        const ToolCardRules::Action button = ToolCardRules::actionButton(facts);
        QCOMPARE(int(button.kind), action);
        QCOMPARE(button.help, help);
    }

    // The last row, traced: the order "nothing, cursor, gemini, claude" loses its unknown id, and
    // the missing codex and grok are appended, giving cursor, gemini, claude, codex, grok. Claude
    // and cursor have bars, so the connected group is cursor, claude and the other is gemini,
    // codex, grok. Both groups keep the order of that one list.
    void groups_data() {
        QTest::addColumn<QStringList>("withBars");
        QTest::addColumn<QStringList>("paused");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("connected");
        QTest::addColumn<QStringList>("notConnected");
        const QStringList all = ToolIds::all();
        QTest::newRow("none connected")
            << QStringList{} << QStringList{} << QStringList{} << QStringList{} << all;
        QTest::newRow("all connected")
            << all << QStringList{} << QStringList{} << all << QStringList{};
        QTest::newRow("paused without bars stays connected")
            << QStringList{"codex"} << QStringList{"grok"} << QStringList{}
            << QStringList{"codex", "grok"} << QStringList{"claude", "gemini", "cursor"};
        QTest::newRow("user's order, unknown and missing ids last")
            << QStringList{"claude", "cursor"} << QStringList{}
            << QStringList{"nothing", "cursor", "gemini", "claude"}
            << QStringList{"cursor", "claude"} << QStringList{"gemini", "codex", "grok"};
    }
    // The groups, as the page shows them: moved at each change of the store, the heading only
    // while a tool is not connected.
    void groups() {
        QFETCH(QStringList, withBars);
        QFETCH(QStringList, paused);
        QFETCH(QStringList, order);
        QFETCH(QStringList, connected);
        QFETCH(QStringList, notConnected);
        // The page is built and shown before the store gets any data. What it shows at the end can
        // therefore have come only through its reaction to the store's changes, not from its
        // construction.
        SettingsHarness h;
        ToolsPage page(h.store, h.services);
        page.show();
        QCOMPARE(page.shownNotConnected(), ToolIds::all());
        // A report is made for each tool, with one bar or an empty list. The tools without bars
        // thus have a report, and it is the lack of bars that places them in the second group.
        QList<ProviderReport> reports;
        for (const QString& id : ToolIds::all()) {
            reports.append(StoreTestKit::report(
                id, withBars.contains(id) ? QList<LimitBar>{StoreTestKit::bar("primary", 5)}
                                          : QList<LimitBar>{}));
        }
        h.store.setToolOrder(order);
        StoreTestKit::setReports(h.store, reports);
        for (const QString& id : paused) {
            // Pausing empties the tool's bars: it still counts as connected.
            h.store.setPaused(id, true);
        }
        QCOMPARE(page.shownConnected(), connected);
        QCOMPARE(page.shownNotConnected(), notConnected);
        // toolList() works the grouping out from the store without a page, so its size is checked
        // against the same expectation as the widgets.
        QCOMPARE(ToolsPage::toolList(h.store).connected.size(), connected.size());
        // The heading's visibility is asked relative to the page, so the answer depends on the
        // heading and its parents inside the page and not on the window being on screen.
        QCOMPARE(page.notConnectedHeading()->isVisibleTo(&page), !notConnected.isEmpty());
    }

    // The chevron and a click anywhere on the header open and close a card; Grok without
    // details has no chevron and ignores clicks.
    void expandAndCollapse() {
        SettingsHarness h;
        ToolsPage page(h.store, h.services);
        page.resize(540, 520);
        page.show();
        // The checks below use isVisible(), which is true only if all the parents are shown too,
        // so the window has to be up before they run.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ToolCard* claude = page.card(QStringLiteral("claude"));
        QVERIFY(claude->chevron()->isVisible());
        QCOMPARE(claude->chevron()->accessibleName(), QStringLiteral("Show Claude Code details"));
        QTest::mouseClick(claude->chevron(), Qt::LeftButton);
        QVERIFY(claude->expanded());
        QVERIFY(claude->details() != nullptr);
        QCOMPARE(claude->chevron()->accessibleName(), QStringLiteral("Hide Claude Code details"));
        QCOMPARE(claude->chevron()->toolTip(), QStringLiteral("Hide details"));
        // The point is given because a click without one lands in the middle of the widget. It is
        // sent straight to the header, so this tests the header's own handling and not the
        // chevron's.
        QTest::mouseClick(claude->header(), Qt::LeftButton, {}, QPoint(200, 10));
        QVERIFY(!claude->expanded());
        // A closed card has no details object at all, so code that reaches into details() must
        // check for null or open the card first.
        QVERIFY(claude->details() == nullptr);

        ToolCard* grok = page.card(QStringLiteral("grok"));
        QVERIFY(!grok->chevron()->isVisible());
        QTest::mouseClick(grok->header(), Qt::LeftButton, {}, QPoint(200, 10));
        QVERIFY(!grok->expanded());
        // Left open, a card whose tool stops offering details shows its header alone, and its
        // details come back by themselves.
        StoreTestKit::setLimits(h.store, QStringLiteral("grok"), {StoreTestKit::bar("primary", 5)});
        // With a bar in the store Grok counts as connected, so the chevron is back and can be
        // clicked.
        QTest::mouseClick(grok->chevron(), Qt::LeftButton);
        QVERIFY(grok->detailsShown());
        // Two things are kept apart here: expanded() is the user's choice and detailsShown() is
        // whether there is anything to show for it. Taking the bars away changes the second and
        // leaves the first, which is why the pause below brings the details back without a click.
        StoreTestKit::setLimits(h.store, QStringLiteral("grok"), {});
        QVERIFY(grok->expanded());
        QVERIFY(!grok->detailsShown());
        QVERIFY(!grok->chevron()->isVisible());
        h.store.setPaused(QStringLiteral("grok"), true);
        QVERIFY(grok->detailsShown());
    }

    // The header's texts: outside words shown as they are, the first percentage by the share
    // used or left, the pill by the state.
    void headerTexts() {
        // The card is never shown in this test, so visibility is asked with isVisibleTo(&card);
        // isVisible() would be false for every child.
        SettingsHarness h;
        ToolCard card(*ToolInfo::find(QStringLiteral("codex")), h.store, h.services);
        StoreTestKit::setLimits(h.store, QStringLiteral("codex"), {},
                                QStringLiteral("<img src=x>Gone"));
        QCOMPARE(card.status()->text(), QStringLiteral("<img src=x>Gone"));
        // A QLabel guesses the format by default and would treat text that looks like HTML as rich
        // text. Plain text has to be set for an error from outside to appear letter by letter.
        QCOMPARE(card.status()->textFormat(), Qt::PlainText);
        QCOMPARE(card.pill()->state().kind, Kind::problem);
        QVERIFY(!card.percent()->isVisibleTo(&card));

        StoreTestKit::setLimits(
            h.store, QStringLiteral("codex"),
            {StoreTestKit::bar("primary", 30), StoreTestKit::bar("secondary", 80)});
        // There are two bars, 30 and 80, and the header shows the first one, not the highest.
        QCOMPARE(card.percent()->text(), QStringLiteral("30%"));
        // Writing the setting straight to the defaults tells no one, so the store's signal is
        // emitted by hand to make the card read it again. The same bar then shows what is left:
        // 100 - 30 = 70.
        h.kit.world.groupDefaults->setBoolean(QStringLiteral("dashShowLeft"), true);
        emit h.store.changed();
        QCOMPARE(card.percent()->text(), QStringLiteral("70%"));
        // A percentage that isn't a number must not be turned into digits, so a dash stands in its
        // place. The "left" setting is still on here, so the subtraction meets this value as well.
        StoreTestKit::setLimits(h.store, QStringLiteral("codex"),
                                {StoreTestKit::bar("primary", std::nan(""))});
        QCOMPARE(card.percent()->text(), QStringLiteral("–%"));
    }

    void pausedCard_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("hadNumbers");
        QTest::addColumn<QString>("via");
        // The button's text, with an empty string for a button that is absent or hidden. Only the
        // tool read from its website has one while paused, and it is Log Out.
        QTest::addColumn<QString>("button");  // empty: none
        QTest::newRow("codex read from the app") << "codex" << true << "Codex app"
                                                 << "";
        QTest::newRow("cursor read from its website") << "cursor" << true << "cursor.com"
                                                      << "Log Out";
        QTest::newRow("grok never read") << "grok" << false << ""
                                         << "";
        QTest::newRow("claude through Claude Code") << "claude" << true << ""
                                                    << "";
    }
    // A paused tool's card says it is paused, whatever pausing did to its numbers, and offers
    // no login for a login that is fine.
    void pausedCard() {
        QFETCH(QString, tool);
        QFETCH(bool, hadNumbers);
        QFETCH(QString, via);
        QFETCH(QString, button);
        SettingsHarness h;
        // The numbers go in before the card is built and the tool paused, so the card starts from
        // a tool that was being read. For Grok this step is skipped, which covers pausing a tool
        // that never had any.
        if (hadNumbers) {
            StoreTestKit::setLimits(h.store, tool, {StoreTestKit::bar("primary", 20)});
        }
        ToolCard card(*ToolInfo::find(tool), h.store, h.services);
        h.store.setPaused(tool, true);
        // QTRY_VERIFY keeps the events running until the store has stopped reading or the time is
        // up. The source is set after that, so a read still under way can't replace it.
        QTRY_VERIFY(!h.store.refreshing());
        if (!via.isEmpty()) {
            StoreTestKit::setVia(h.store, tool, via);
        }
        settle();
        QCOMPARE(card.pill()->state().kind, Kind::paused);
        QCOMPARE(StatusPill::text(card.pill()->state().kind), QStringLiteral("Paused"));
        QCOMPARE(card.status()->text(), QStringLiteral("Paused — not reading for now"));
        // The button may be null as well as hidden, so both are mapped to an empty string before
        // the comparison. The null check comes first because the visibility call needs an object.
        QPushButton* action = card.actionButton();
        QCOMPARE(action != nullptr && action->isVisibleTo(&card) ? action->text() : QString(),
                 button);
        h.store.setPaused(tool, false);
        settle();
        QVERIFY(card.pill()->state().kind != Kind::paused);
    }

    // "Log In" starts the tool's sign-in; when it finishes, the tool is shown and read again.
    void logInFinishes() {
        SettingsHarness h;
        // The tool starts out hidden so that the test can tell when it is shown again: the click
        // alone must leave it hidden, and the finished login must bring it back.
        h.store.setHiddenTools({QStringLiteral("cursor")});
        ToolCard card(*ToolInfo::find(QStringLiteral("cursor")), h.store, h.services);
        QPushButton* logIn = card.actionButton();
        QVERIFY(logIn != nullptr);
        QCOMPARE(logIn->text(), QStringLiteral("Log In"));
        QCOMPARE(logIn->toolTip(), QStringLiteral("Log in with cursor.com"));
        // Counted before the click and compared after the login has finished, so the one extra
        // read covers the whole way. A read at the click and another at the end would make it two
        // and fail.
        const int before = h.refreshes();
        QTest::mouseClick(logIn, Qt::LeftButton);
        QCOMPARE(h.logins, QStringList{"cursor"});
        QVERIFY(h.store.hiddenTools().contains(QStringLiteral("cursor")));
        h.finishLogin();
        QVERIFY(!h.store.hiddenTools().contains(QStringLiteral("cursor")));
        QCOMPARE(h.refreshes(), before + 1);
    }

    // While its sign-in waits, the card shows "Waiting for the browser…" and Cancel where "Log
    // In" was; Cancel ends the wait. A failed Google sign-in says why in the card's line.
    void aWaitingSignInCanBeCancelledFromTheCard_data() {
        QTest::addColumn<QString>("tool");
        QTest::newRow("cursor's login poll") << "cursor";
        QTest::newRow("antigravity's Google sign-in") << "gemini";
    }
    void aWaitingSignInCanBeCancelledFromTheCard() {
        QFETCH(QString, tool);
        // The harness is built with true for gemini, as in headerButtonActs(), the other test that
        // presses Gemini's Log In.
        SettingsHarness h(tool == "gemini");
        h.loginsWait = true;
        ToolCard card(*ToolInfo::find(tool), h.store, h.services);
        QVERIFY(card.browserWait() == nullptr);
        QTest::mouseClick(card.actionButton(), Qt::LeftButton);
        // The button isn't merely hidden during the wait: actionButton() returns null, and the
        // wait widget takes over. A pointer kept from before the click must not be used
        // afterwards; each later step asks the card again.
        QVERIFY(card.actionButton() == nullptr);
        QVERIFY(card.browserWait() != nullptr);
        QTest::mouseClick(card.browserWait()->cancelButton(), Qt::LeftButton);
        // A cancelled Google sign-in is counted by the Google fake and a cancelled login poll in
        // the harness's list. Adding the two lets one check serve both rows: there was one cancel
        // in all.
        QCOMPARE(h.google.cancels + int(h.cancelled.size()), 1);
        QVERIFY(card.browserWait() == nullptr);
        QCOMPARE(card.actionButton()->text(), QStringLiteral("Log In"));

        // The failure is Google's in both rows. Gemini's card has to show it, while Cursor's card,
        // built on the same services, must keep its own line free of it.
        h.google.setFailure(QStringLiteral("Google sign-in was cancelled."));
        if (tool == "gemini") {
            QVERIFY(card.status()->isVisibleTo(&card));
            QCOMPARE(card.status()->text(), QStringLiteral("Google sign-in was cancelled."));
        } else {
            QVERIFY(card.status()->text() != h.google.failure());
        }
    }

    // A failed sign-in is said in the card's line in a red that reads on the card at 4.5:1, in
    // either look, the look having changed while the card was shown.
    void failureLineReads_data() { addLookRows(); }
    void failureLineReads() {
        QFETCH(bool, dark);
        SettingsHarness h;
        // Declared after the harness, and the order matters: the window owns the card through its
        // layout and is destroyed first, so the card is gone before the store and services it
        // refers to.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // The window deliberately starts in the opposite look. For the dark row it is light until
        // the failure is on show and then turns dark, so a red chosen once and not updated with
        // the palette would fail the contrast check.
        window.setPalette(dark ? Palettes::light() : Palettes::dark());
        window.setAutoFillBackground(true);
        auto* card = new ToolCard(*ToolInfo::find(QStringLiteral("gemini")), h.store, h.services);
        layout->addWidget(card);
        window.resize(520, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        h.google.setFailure(QStringLiteral("Google sign-in was cancelled."));
        window.setPalette(dark ? Palettes::dark() : Palettes::light());
        // Gives the card a chance to handle what the new palette has posted before its picture is
        // taken.
        QCoreApplication::processEvents();
        QCOMPARE(card->status()->text(), QStringLiteral("Google sign-in was cancelled."));
        // The contrast is measured on the drawn label, not on the colours the code asked for, so
        // blending and the real background are included. On failure the message gives the ink, the
        // ground and the ratio to two decimals.
        const ShownColours shown = shownColours(shownImage(*card->status()));
        QVERIFY2(shown.contrast() >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3")
                                                         .arg(shown.ink.name(), shown.ground.name())
                                                         .arg(shown.contrast(), 0, 'f', 2)));
    }

    // The pill's words read at 4.5:1 on its tinted capsule on the card, in either look.
    void pillWordsRead_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("state");
        // The index of a name in this list is the `state` column. It must match the branches in
        // pillWordsRead() and the list of kinds there, so a new state has to be added in all three
        // places. Two looks times three states make six rows.
        const QStringList states{"connected", "needs attention", "not connected"};
        for (const bool dark : {false, true}) {
            for (int i = 0; i < states.size(); ++i) {
                QTest::newRow(qPrintable((dark ? "dark " : "light ") + states[i])) << dark << i;
            }
        }
    }
    void pillWordsRead() {
        QFETCH(bool, dark);
        QFETCH(int, state);
        SettingsHarness h;
        const QString codex = QStringLiteral("codex");
        // Each branch brings the store into one state before the card is built: bars with a
        // source, an error without bars, and neither bars nor error.
        if (state == 0) {
            StoreTestKit::setLimits(h.store, codex, {StoreTestKit::bar("primary", 20)});
            StoreTestKit::setVia(h.store, codex, QStringLiteral("Codex app"));
        } else if (state == 1) {
            StoreTestKit::setLimits(h.store, codex, {}, QStringLiteral("Took too long"));
        } else {
            StoreTestKit::setLimits(h.store, codex, {});
        }
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        window.setPalette(dark ? Palettes::dark() : Palettes::light());
        window.setAutoFillBackground(true);
        auto* card = new ToolCard(*ToolInfo::find(codex), h.store, h.services);
        layout->addWidget(card);
        window.resize(520, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Makes sure the pill is in the state the row is about before its colours are measured;
        // otherwise a good contrast could belong to a different pill.
        QCOMPARE(int(card->pill()->state().kind),
                 int(QList<Kind>{Kind::connected, Kind::problem, Kind::notConnected}[state]));
        // The words, right of the dot.
        StatusPill& pill = *card->pill();
        // The first 20 points are cut off because the dot has a colour of its own, which could be
        // taken for the ink of the words. The rest of the pill, up to its right edge, is measured.
        const ShownColours shown =
            shownColours(shownImage(pill, QRect(20, 0, pill.width() - 20, pill.height())));
        QVERIFY2(shown.contrast() >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3")
                                                         .arg(shown.ink.name(), shown.ground.name())
                                                         .arg(shown.contrast(), 0, 'f', 2)));
    }

    // At the window's size, "Waiting for the browser…" shows whole on the Tools page, also on a
    // card whose pill says it needs attention.
    void waitingLineHasRoom_data() {
        QTest::addColumn<QString>("tool");
        QTest::newRow("cursor's login poll") << "cursor";
        QTest::newRow("antigravity's Google sign-in") << "gemini";
    }
    void waitingLineHasRoom() {
        QFETCH(QString, tool);
        SettingsHarness h;
        h.loginsWait = true;
        // Cursor's card gets an error in both rows, which gives it the "needs attention" pill. In
        // the cursor row the waiting line then has to share the header with that pill.
        StoreTestKit::setLimits(h.store, QStringLiteral("cursor"), {},
                                QStringLiteral("You're offline"));
        SettingsView view(h.store, h.services);
        view.resize(720, 520);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Relies on the settings view opening on the Tools page. With another page first, the cast
        // would give null and the call on it would crash.
        ToolCard* card = qobject_cast<ToolsPage*>(view.detail())->card(tool);
        if (tool == QLatin1String("gemini")) {
            // The Google sign-in is started on the service and not by a click, so the card has to
            // notice a sign-in it didn't start itself.
            h.google.signIn();
        } else {
            QTest::mouseClick(card->actionButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(card->browserWait() != nullptr);
        QCoreApplication::processEvents();
        auto* text = card->browserWait()->findChild<FittedLabel*>(QStringLiteral("waitText"));
        // shownText() is what the label has room to show. Comparing it with the full sentence,
        // down to its own "…", is what catches a line cut short at this width.
        QCOMPARE(text->shownText(), QStringLiteral("Waiting for the browser…"));
        QVERIFY(card->browserWait()->cancelButton()->isVisible());
    }

    // The pause switch and the source pickers write their settings and read again.
    void optionsWriteAndRefresh() {
        SettingsHarness h;
        StoreTestKit::setLimits(h.store, QStringLiteral("claude"),
                                {StoreTestKit::bar("five_hour", 10)});
        StoreTestKit::setLimits(h.store, QStringLiteral("codex"),
                                {StoreTestKit::bar("primary", 10)});
        ToolCard claude(*ToolInfo::find(QStringLiteral("claude")), h.store, h.services);
        ToolCard codex(*ToolInfo::find(QStringLiteral("codex")), h.store, h.services);
        claude.toggleExpanded();
        codex.toggleExpanded();
        // The expected number of reads. It goes up by one with each choice that changes something,
        // so the checks catch a missing read as well as a doubled one.
        int refreshes = h.refreshes();

        auto* pause = claude.details()->findChild<SettingsSwitch*>(QStringLiteral("pause"));
        QVERIFY(pause != nullptr && !pause->isChecked());
        QTest::mouseClick(pause, Qt::LeftButton);
        QVERIFY(h.store.pausedTools().contains(QStringLiteral("claude")));
        // The pause is checked twice, in the store's list and in the saved defaults, since it has
        // to survive a restart as well as take effect at once.
        QCOMPARE(h.kit.defaults().stringList(QStringLiteral("pausedTools")), QStringList{"claude"});
        QCOMPARE(h.refreshes(), ++refreshes);
        settle();
        // Changing an option may rebuild the details, and settle() carries out the deletions. The
        // switch is therefore looked up again; the earlier pointer must not be used here. The
        // source pickers below are handled the same way.
        pause = claude.details()->findChild<SettingsSwitch*>(QStringLiteral("pause"));
        QVERIFY(pause->isChecked());
        QTest::mouseClick(pause, Qt::LeftButton);
        QVERIFY(h.store.pausedTools().isEmpty());
        QCOMPARE(h.refreshes(), ++refreshes);

        settle();
        auto* claudeSource =
            claude.details()->findChild<QComboBox*>(QStringLiteral("claudeSource"));
        QCOMPARE(claudeSource->currentText(), SettingsEnums::rawValue(h.store.claudeSource()));
        // The wording in the list can differ from the source's name, so the first entry is checked
        // by its text, while the saved value is checked in the defaults below.
        QCOMPARE(claudeSource->itemText(0), QStringLiteral("claude.ai website"));
        choose(claudeSource, QStringLiteral("Claude Code"));
        QCOMPARE(h.kit.defaults().string(QStringLiteral("claudeSource")),
                 QStringLiteral("Claude Code"));
        QCOMPARE(h.refreshes(), ++refreshes);

        settle();
        auto* codexSource = codex.details()->findChild<QComboBox*>(QStringLiteral("codexSource"));
        QCOMPARE(codexSource->currentText(), QStringLiteral("Automatic"));
        QCOMPARE(codexSource->itemText(0), QStringLiteral("chatgpt.com"));
        choose(codexSource, QStringLiteral("Codex app"));
        // The words in the picker are not the stored value: "Codex app" is saved as "App on this
        // Mac" and "chatgpt.com" as "Website". Changing a label is harmless, but changing a stored
        // value would orphan the choices already saved.
        QCOMPARE(h.store.toolSources().value(QStringLiteral("codex")),
                 QStringLiteral("App on this Mac"));
        QCOMPARE(h.refreshes(), ++refreshes);
        settle();
        codexSource = codex.details()->findChild<QComboBox*>(QStringLiteral("codexSource"));
        choose(codexSource, QStringLiteral("chatgpt.com"));
        QCOMPARE(h.store.toolSources().value(QStringLiteral("codex")), QStringLiteral("Website"));
        // The same choice again changes nothing.
        settle();
        codexSource = codex.details()->findChild<QComboBox*>(QStringLiteral("codexSource"));
        choose(codexSource, QStringLiteral("chatgpt.com"));
        // The count goes up by one for two choices. The first, from the app to the website, wasn't
        // checked above and accounts for the one read; the repeated choice adds none.
        QCOMPARE(h.refreshes(), ++refreshes);
    }

    // An unknown stored Codex source shows "Automatic".
    void unknownCodexSourceShowsAutomatic() {
        SettingsHarness h;
        // Stored before the card is built, so the picker meets the unknown value when it is first
        // filled. It has to fall back to an entry of its list and not stay blank.
        h.store.setToolSources({{QStringLiteral("codex"), QStringLiteral("Carrier pigeon")}});
        ToolCard codex(*ToolInfo::find(QStringLiteral("codex")), h.store, h.services);
        codex.toggleExpanded();
        auto* picker = codex.details()->findChild<QComboBox*>(QStringLiteral("codexSource"));
        QCOMPARE(picker->currentText(), QStringLiteral("Automatic"));
    }

    // Showing Antigravity's row reads nothing; a choice stores it and reads once. A Google
    // sign-in that finishes is read by the application wherever it was started, so neither the
    // row nor the closed card reads again on their own.
    void antigravityRowRefreshes() {
        SettingsHarness h;
        ToolCard card(*ToolInfo::find(QStringLiteral("gemini")), h.store, h.services);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Taken after the card is on screen, so reads made while building or showing it don't
        // count, and opening the row is measured alone.
        int refreshes = h.refreshes();
        card.toggleExpanded();
        auto* row = card.details()->findChild<AntigravityGoogleRow*>();
        QVERIFY(row != nullptr);
        QCOMPARE(row->picker()->currentText(), QStringLiteral("Automatic"));
        QCOMPARE(h.refreshes(), refreshes);
        choose(row->picker(), QStringLiteral("Google account"));
        // The picker's "Google account" is saved as the short value "google", the same word that
        // AntigravityHeaderButton::look() is given as its source.
        QCOMPARE(h.kit.defaults().string(QStringLiteral("antigravitySource")),
                 QStringLiteral("google"));
        QCOMPARE(h.refreshes(), ++refreshes);
        // The signal that a sign-in has finished is sent with the row open. The count must stay as
        // it was, because the application does this read and a second one from the row would
        // double it.
        emit h.appSignals.antigravityGoogleChanged();
        QCOMPARE(h.refreshes(), refreshes);

        QVERIFY(row->failure()->isHidden());
        // The failure label is hidden until there is something to say. The text comes from
        // outside, so it needs the plain format here just as it does in the header.
        h.google.setFailure(QStringLiteral("<a href=x>Denied</a>"));
        QVERIFY(row->failure()->isVisibleTo(row));
        QCOMPARE(row->failure()->textFormat(), Qt::PlainText);

        // Now with the card closed and the row deleted by settle(). The same signal must still
        // cause no read, which would show if the card took the job over when its row is gone.
        card.toggleExpanded();
        settle();
        emit h.appSignals.antigravityGoogleChanged();
        QCOMPARE(h.refreshes(), refreshes);
    }

    // Where the store doesn't read Antigravity a sign-in would bring no numbers: it is not
    // offered, and a stored one can still be ended.
    void headerButtonLooks_data() {
        QTest::addColumn<bool>("signingIn");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("look");
        using Look = AntigravityHeaderButton::Look;
        // A running sign-in is put first. The source here is "app" and the account connected,
        // which without the sign-in would give Open, as the next row shows.
        QTest::newRow("signing in") << true << "app" << true << true << int(Look::progress);
        QTest::newRow("app source, signed in") << false << "app" << true << true << int(Look::open);
        QTest::newRow("app source, signed out")
            << false << "app" << false << true << int(Look::open);
        QTest::newRow("automatic, signed in")
            << false << "auto" << true << true << int(Look::logOut);
        QTest::newRow("google, signed out")
            << false << "google" << false << true << int(Look::logIn);
        // A source the button doesn't know is handled like "auto" or "google", not like "app":
        // signed out, it offers the login.
        QTest::newRow("unknown source") << false << "bogus" << false << true << int(Look::logIn);
        // These two rows differ from the automatic and Google ones in that the store doesn't read
        // Antigravity. Signed out, the button becomes Open; signed in, it stays Log Out.
        QTest::newRow("not read, signed out")
            << false << "auto" << false << false << int(Look::open);
        QTest::newRow("not read, signed in")
            << false << "google" << true << false << int(Look::logOut);
    }
    void headerButtonLooks() {
        QFETCH(bool, signingIn);
        QFETCH(QString, source);
        QFETCH(bool, connected);
        QFETCH(bool, read);
        QFETCH(int, look);
        QCOMPARE(int(AntigravityHeaderButton::look(signingIn, source, connected, read)), look);
    }

    // The header button follows the sign-in and runs the matching action.
    void headerButtonActs() {
        SettingsHarness h(true);
        ToolCard card(*ToolInfo::find(QStringLiteral("gemini")), h.store, h.services);
        QPushButton* button = card.actionButton();
        QCOMPARE(button->text(), QStringLiteral("Log In"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(h.google.signIns, 1);
        // The click above is merely counted by the fake, so the test moves the sign-in through its
        // stages by hand: running, ended, connected. The card has to follow each change, and the
        // button is asked for anew because it was null in between.
        h.google.setSigningIn(true);
        QVERIFY(card.actionButton() == nullptr);
        QVERIFY(card.browserWait() != nullptr);
        h.google.setSigningIn(false);
        h.google.setConnected(true);
        QCOMPARE(card.actionButton()->text(), QStringLiteral("Log Out"));
        QTest::mouseClick(card.actionButton(), Qt::LeftButton);
        QCOMPARE(h.google.signOuts, 1);
        // The defaults don't announce a write, so the store's signal is sent by hand. With "app"
        // as the source the button is Open whether or not an account is signed in, so the outcome
        // of the logout just before doesn't matter.
        h.kit.defaults().setString(QStringLiteral("antigravitySource"), QStringLiteral("app"));
        emit h.store.changed();
        QCOMPARE(card.actionButton()->text(), QStringLiteral("Open Antigravity"));
        QTest::mouseClick(card.actionButton(), Qt::LeftButton);
        QCOMPARE(h.antigravityOpens, 1);
    }

    // The keep-running switch writes its key, starts Antigravity only when turned on and tells
    // every view of the store.
    void keepRunningSwitch() {
        SettingsHarness h;
        ToolCard card(*ToolInfo::find(QStringLiteral("gemini")), h.store, h.services);
        card.toggleExpanded();
        // The spy is attached after the card has been opened, and the count is taken again before
        // each click. The checks ask for more signals than before and not for an exact number, so
        // one switch may announce itself more than once.
        QSignalSpy changes(&h.store, &UsageStore::changed);
        auto* keep = card.details()->findChild<SettingsSwitch*>(QStringLiteral("keepRunning"));
        QVERIFY(!keep->isChecked());
        int announced = int(changes.size());
        QTest::mouseClick(keep, Qt::LeftButton);
        QCOMPARE(h.kit.defaults().boolean(QStringLiteral("keepAntigravityRunning")), true);
        QCOMPARE(h.keepRunningCalls, 1);
        QVERIFY(changes.size() > announced);
        settle();
        keep = card.details()->findChild<SettingsSwitch*>(QStringLiteral("keepRunning"));
        QVERIFY(keep->isChecked());
        announced = int(changes.size());
        QTest::mouseClick(keep, Qt::LeftButton);
        QCOMPARE(h.kit.defaults().boolean(QStringLiteral("keepAntigravityRunning")), false);
        // Still 1 after the second click: turning the switch off saves the setting and tells the
        // views, but makes no further call to start Antigravity.
        QCOMPARE(h.keepRunningCalls, 1);
        QVERIFY(changes.size() > announced);
    }

    void limitBars_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("red");
        // On a track of 200 the width is percent times two, held between 3 and 200: 89.9 gives
        // 179.8, 120 gives 200, and 0 or -20 gives 3. Red starts at exactly 90. NaN and infinity
        // are treated as no usable value, so infinity gets the 3-point stub in the tool's colour
        // and not a full red track.
        QTest::newRow("0 %: a 3-point stub") << 0.0 << 3.0 << false;
        QTest::newRow("89.9 %") << 89.9 << 179.8 << false;
        QTest::newRow("90 %: red") << 90.0 << 180.0 << true;
        QTest::newRow("120 %: the whole track") << 120.0 << 200.0 << true;
        QTest::newRow("below 0") << -20.0 << 3.0 << false;
        QTest::newRow("not a number") << std::nan("") << 3.0 << false;
        QTest::newRow("infinite") << HUGE_VAL << 3.0 << false;
    }
    // The fill of a 200-wide track and its colour.
    void limitBars() {
        QFETCH(double, percent);
        QFETCH(double, width);
        QFETCH(bool, red);
        QCOMPARE(LimitRowBar::fillWidth(percent, 200), width);
        // Any colour that isn't the warning red will do. The check asks whether the fill differs
        // from the tool's colour, so it doesn't pin down the exact red.
        const QColor tool(10, 20, 30);
        QCOMPARE(LimitRowBar::fillColour(percent, tool) != tool, red);
    }

    // A limit row's percentage and reset words, and the option rows each state offers.
    void detailRows() {
        // A Wednesday afternoon in UTC, read in English (United States).
        ScopedTimeZone utc("UTC");
        // Sets the locale for this test and puts the old one back when it goes out of scope, also
        // when a failed check returns early. `saved` is initialised before the constructor's body
        // runs, so it holds the default from before the change.
        const struct Locale {
            Locale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
            ~Locale() { QLocale::setDefault(saved); }
            QLocale saved;
        } english;
        SettingsHarness h;
        // The clock is fixed because the reset words depend on it. The limit resets at 1:58 on the
        // following day, not quite twelve hours later, which reads as "Thu 1:58 AM" in this zone
        // and locale.
        h.kit.world.clock.setNow(QDateTime(QDate(2026, 12, 16), QTime(14, 0), Qt::UTC));
        const QDateTime later(QDate(2026, 12, 17), QTime(1, 58), Qt::UTC);
        // This limit has a reset time ahead of the clock and is also marked as reset. The mark
        // wins: its row says the limit is full again and doesn't give the time.
        LimitBar passed = StoreTestKit::bar("five_hour", 30, later);
        passed.wasReset = true;
        // Three limits for three kinds of reset words: already reset, no time known, and a time to
        // come. The second one's label stays empty.
        StoreTestKit::setLimits(h.store, QStringLiteral("claude"),
                                {passed, StoreTestKit::bar("seven_day", 55),
                                 StoreTestKit::bar("extra_usage", 12, later)});
        h.kit.world.groupDefaults->setBoolean(QStringLiteral("dashShowLeft"), true);
        ToolCard claude(*ToolInfo::find(QStringLiteral("claude")), h.store, h.services);
        claude.toggleExpanded();
        QList<QLabel*> percents =
            claude.details()->findChildren<QLabel*>(QStringLiteral("percent"));
        QList<QLabel*> resets = claude.details()->findChildren<QLabel*>(QStringLiteral("reset"));
        QCOMPARE(percents.size(), 3);
        // The text gives what is left, 100 - 30 = 70, while the bar checked further down still
        // holds the 30 that was used. The setting changes the words and not the bar's value.
        QCOMPARE(percents[0]->text(), QStringLiteral("70%"));
        QCOMPARE(resets[0]->text(), QStringLiteral("Reset · full limit"));
        QCOMPARE(resets[1]->text(), QString());
        // The day and time the limit resets, not a countdown.
        QCOMPARE(resets[2]->text(), QStringLiteral("Resets Thu 1:58 AM"));
        QCOMPARE(claude.details()->findChildren<LimitRowBar*>()[0]->percent(), 30.0);
        // Connected: pause, no in-app login.
        QVERIFY(claude.details()->findChild<SettingsSwitch*>(QStringLiteral("pause")) != nullptr);
        // Collects the texts of the buttons in a card's details. The card must be open, since
        // details() is null otherwise.
        auto buttonTexts = [](const ToolCard& card) {
            QStringList texts;
            for (QPushButton* b : card.details()->findChildren<QPushButton*>()) {
                texts.append(b->text());
            }
            return texts;
        };
        QVERIFY(!buttonTexts(claude).contains(QStringLiteral("Use In-App Window Instead")));

        // Not connected: no grid, no pause, the in-app login for Claude, Codex and Cursor only.
        for (const QString& id : ToolIds::all()) {
            // Claude is skipped because it was given limits above and is connected in this store.
            // The other tools have none, so they are the ones that can show the state without a
            // connection.
            if (id == QLatin1String("claude")) {
                continue;
            }
            ToolCard card(*ToolInfo::find(id), h.store, h.services);
            card.toggleExpanded();
            // Expanding isn't enough to get details. Grok is the one tool allowed to have none
            // here, and leaving the round early keeps the code below from reaching into a null
            // details().
            if (!card.detailsShown()) {
                QCOMPARE(id, QStringLiteral("grok"));
                continue;
            }
            QVERIFY(card.details()->findChild<QWidget*>(QStringLiteral("limits")) == nullptr);
            QVERIFY(card.details()->findChild<SettingsSwitch*>(QStringLiteral("pause")) == nullptr);
            const bool inApp =
                buttonTexts(card).contains(QStringLiteral("Use In-App Window Instead"));
            QCOMPARE(inApp, id == QLatin1String("codex") || id == QLatin1String("cursor"));
            if (inApp) {
                // Presses the buttons one after another without picking out the in-app one. The
                // log read after the loop then shows whether the website's login window was asked
                // for, by website name.
                for (QPushButton* b : card.details()->findChildren<QPushButton*>()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                }
            }
        }
        QVERIFY(h.kit.fakes.log.contains(QStringLiteral("cursor.com showLogin")));
        QVERIFY(h.kit.fakes.log.contains(QStringLiteral("chatgpt.com showLogin")));
    }

    // Where Log In already opens the website's window in the application (a build without the
    // browser clients of Claude and ChatGPT), the details neither say that it opens the browser
    // nor offer the window again; Cursor's, which does open the browser, still do.
    void noSecondInAppWindowWhereLogInIsOne_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("offered");
        QTest::newRow("claude") << "claude" << false;
        QTest::newRow("codex") << "codex" << false;
        QTest::newRow("cursor") << "cursor" << true;
    }
    void noSecondInAppWindowWhereLogInIsOne() {
        QFETCH(QString, tool);
        QFETCH(bool, offered);
        SettingsHarness h;
        // Makes the tool need a login, the state in which the details have a login to describe.
        StoreTestKit::setNeedsLogin(h.store, tool);
        // Replaced before the card is built, so that the card meets it from the start. It answers
        // true for Claude and Codex, which is what separates the expected results of the rows.
        h.services.opensInAppWindow = [](const QString& id) {
            return id == QLatin1String("claude") || id == QLatin1String("codex");
        };
        ToolCard card(*ToolInfo::find(tool), h.store, h.services);
        card.toggleExpanded();
        QVERIFY(card.detailsShown());
        // Buttons and labels go into one list, and contains() compares whole texts, so a sentence
        // that merely includes these words wouldn't count. One `offered` flag serves both checks
        // because the browser hint and the in-app button appear or stay away together.
        QStringList words;
        for (QPushButton* b : card.details()->findChildren<QPushButton*>()) {
            words.append(b->text());
        }
        for (QLabel* label : card.details()->findChildren<QLabel*>()) {
            words.append(label->text());
        }
        QCOMPARE(words.contains(QStringLiteral("Use In-App Window Instead")), offered);
        QCOMPARE(words.contains(QStringLiteral("Log In opens your default browser")), offered);
    }
};

// Supplies main() with the application object that the widgets need and runs the class. The moc
// output is included below because a class with Q_OBJECT that is declared in a .cpp file has its
// generated code compiled in that same file.
QTEST_MAIN(TestToolCards)
#include "tst_toolcards.moc"
