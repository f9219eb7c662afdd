/*
 * Checks the tool rows of the onboarding connection step in two ways. The static rules of
 * ToolSetupRow (installed or not, which bar, status line, trailing control, percent text) are fed
 * hand-made inputs from tables. Then live rows are built on a UsageStore that StoreTestKit opens
 * over fakes, and the tests click their buttons and read back the row, the store and the counters
 * of the fakes. These live tests first wait until the store has stopped refreshing, so that an
 * opening read can't disturb what they compare. Sign-ins reach the row as callbacks or through a
 * fake Google object, so no browser is needed.
 */
#include "FakeAntigravityGoogle.h"
#include "FocusMarkCheck.h"
#include "LookRows.h"
#include "ShownContrast.h"
#include "StoreTestKit.h"
#include "platform/AppSignals.h"
#include "ui/kit/KitStyle.h"
#include "ui/onboarding/SessionRing.h"
#include "ui/onboarding/ToolSetupRow.h"
#include "ui/panel/Palettes.h"
#include "ui/settings/BrowserWait.h"

#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>

#include <limits>

using Trailing = ToolSetupRow::Trailing;
using Situation = ToolSetupRow::Situation;

// Test table columns hold their values by meta type, so both enums need one before addColumn and
// QFETCH can use them. The macro has to stand at global scope, hence its place above the unnamed
// namespace.
Q_DECLARE_METATYPE(Trailing)
Q_DECLARE_METATYPE(ClaudeSource)

namespace {

// Compared as a whole string, dash and punctuation included, both in the status table and on a
// live row, so a change of wording in the row has to be repeated here.
const QString kFoundClaude = QStringLiteral(
    "Found Claude Code — use its login (no website needed, updates every 5 min) or log in with "
    "claude.ai (every minute).");
const QString kFoundCodex =
    QStringLiteral("Found Codex — reading from the Codex app. Website login optional.");

// Gives the bars rising percentages in list order: two ids get 10 and 20. An empty list still
// gives a report, one without bars, which is a different case from having no report at all.
std::optional<ProviderReport> reportWith(const QStringList& barIds) {
    QList<LimitBar> bars;
    double percent = 10;
    for (const QString& id : barIds) {
        bars.append(StoreTestKit::bar(id, percent));
        percent += 10;
    }
    return StoreTestKit::report(QStringLiteral("claude"), bars);
}

}  // namespace

// Qt Test runs each private slot as a test. Where a slot has a partner ending in _data, that one
// fills the table first and the slot then runs once per row, so names and types in QFETCH must
// match the columns.
class TestToolSetupRow : public QObject {
    Q_OBJECT

private slots:
    void isInstalled_data() {
        QTest::addColumn<QStringList>("homeFiles");
        QTest::addColumn<bool>("freshInstall");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty home") << QStringList{} << false << QStringList{};
        QTest::newRow("folders") << QStringList{".claude/settings.json", ".codex/auth.json",
                                                ".gemini/antigravity/daemon/x"}
                                 << false << QStringList{"claude", "codex", "gemini"};
        // A plain file called .codex counts as well as a folder: it is the name in the home folder
        // that matters, not what lies inside.
        QTest::newRow(".codex is a file") << QStringList{".codex"} << false << QStringList{"codex"};
        // Each name misses by a little: .claude.json is not .claude, codex lacks its dot, and
        // .gemini alone isn't enough without the antigravity folder in it.
        QTest::newRow("names close to ours don't count")
            << QStringList{".claude.json", "codex/x", ".gemini/other"} << false << QStringList{};
        // The same tools as in the "folders" row do exist on disk here, so the empty result can
        // only come from the fresh install flag.
        QTest::newRow("fresh install finds nothing")
            << QStringList{".claude/settings.json", ".codex", ".gemini/antigravity/daemon/x"}
            << true << QStringList{};
    }
    void isInstalled() {
        QFETCH(QStringList, homeFiles);
        QFETCH(bool, freshInstall);
        QFETCH(QStringList, found);
        TestEnvironment world;
        for (const QString& file : homeFiles) {
            world.writeHomeFile(file, "x");
        }
        world.env->simulateFreshInstall = freshInstall;
        QStringList actual;
        for (const QString& id : ToolIds::all()) {
            if (ToolSetupRow::isInstalled(id, *world.env)) {
                actual.append(id);
            }
        }
        // Comparing the whole list catches a tool found by mistake as well as one missed. The
        // expected ids must be in the order of ToolIds::all().
        QCOMPARE(actual, found);
    }

    void sessionBar_data() {
        QTest::addColumn<QStringList>("barIds");
        QTest::addColumn<QString>("chosen");  // empty: none
        // five_hour stands second, so picking simply the first bar would fail here. The id
        // decides, not the position.
        QTest::newRow("five_hour wins over an earlier bar")
            << QStringList{"seven_day", "five_hour"} << "five_hour";
        QTest::newRow("primary") << QStringList{"secondary", "primary"} << "primary";
        // With neither five_hour nor primary in the report, the choice falls back to the first bar
        // in the list.
        QTest::newRow("weekly and extra only: the first")
            << QStringList{"seven_day", "extra_usage"} << "seven_day";
        QTest::newRow("no bars") << QStringList{} << "";
    }
    void sessionBar() {
        QFETCH(QStringList, barIds);
        QFETCH(QString, chosen);
        const std::optional<LimitBar> bar = ToolSetupRow::sessionBar(reportWith(barIds));
        // A missing bar is turned into an empty string, which is how the table writes "none".
        QCOMPARE(bar ? bar->id : QString(), chosen);
        // No report must give no bar either, the case that reportWith can't produce.
        QVERIFY(!ToolSetupRow::sessionBar(std::nullopt));
    }

    // Every situation of the row: its status line and the control at its end.
    void statusAndControl_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("detected");
        QTest::addColumn<bool>("hasBar");
        QTest::addColumn<QString>("via");  // empty: none
        QTest::addColumn<ClaudeSource>("source");
        QTest::addColumn<bool>("signingIn");
        QTest::addColumn<QString>("antigravityVia");  // empty: absent
        QTest::addColumn<QString>("status");
        QTest::addColumn<Trailing>("control");
        const auto autoSource = ClaudeSource::automatic;
        QTest::newRow("claude connected")
            << "claude" << true << true << "Claude Code" << autoSource << false << ""
            << "Connected · Claude Code" << Trailing::ring;
        // Not detected on the computer, yet connected: a bar together with a via is enough,
        // whether or not the tool was found.
        QTest::newRow("codex connected through its website")
            << "codex" << false << true << "chatgpt.com" << autoSource << false << ""
            << "Connected · chatgpt.com" << Trailing::ring;
        QTest::newRow("gemini through Google")
            << "gemini" << false << true << "" << autoSource << false << "your Google account"
            << "Connected · Google account" << Trailing::ring;
        QTest::newRow("gemini through the app")
            << "gemini" << true << true << "" << autoSource << false << "Antigravity on this Mac"
            << "Connected · Antigravity app" << Trailing::ring;
        // With numbers but no antigravityVia, the line falls back to naming the Antigravity app.
        QTest::newRow("gemini, nothing stored on the way")
            << "gemini" << true << true << "" << autoSource << false << ""
            << "Connected · Antigravity app" << Trailing::ring;
        // While waiting, only the control changes; the line still invites the user to log in with
        // Google.
        QTest::newRow("gemini signing in")
            << "gemini" << true << false << "" << autoSource << true << ""
            << "Log in with Google" << Trailing::waiting;
        // A stored Google account without a bar isn't a connection yet, so the sign-in button is
        // still offered.
        QTest::newRow("gemini not connected")
            << "gemini" << false << false << "" << autoSource << false << "your Google account"
            << "Log in with Google" << Trailing::googleLogIn;
        // The choice between two logins needs all three: Claude Code found, no bar, and the
        // website as source. The next two rows change only the source and get the plain login
        // button with the same line.
        QTest::newRow("claude found, website source")
            << "claude" << true << false << "" << ClaudeSource::website << false << ""
            << kFoundClaude << Trailing::claudeChoice;
        QTest::newRow("claude found, automatic") << "claude" << true << false << "" << autoSource
                                                 << false << "" << kFoundClaude << Trailing::logIn;
        QTest::newRow("claude found, Claude Code source")
            << "claude" << true << false << "" << ClaudeSource::claudeCode << false << ""
            << kFoundClaude << Trailing::logIn;
        QTest::newRow("claude not found")
            << "claude" << false << false << "" << ClaudeSource::website << false << ""
            << "Log in with claude.ai" << Trailing::logIn;
        QTest::newRow("codex found") << "codex" << true << false << "" << autoSource << false << ""
                                     << kFoundCodex << Trailing::logIn;
        QTest::newRow("codex not found")
            << "codex" << false << false << "" << autoSource << false << ""
            << "Log in with chatgpt.com" << Trailing::logIn;
        QTest::newRow("grok") << "grok" << false << false << "" << autoSource << false << ""
                              << "Log in with grok.com" << Trailing::logIn;
        QTest::newRow("cursor") << "cursor" << false << false << "" << autoSource << false << ""
                                << "Log in with cursor.com" << Trailing::logIn;
        // The ring depends on the bar alone, while Claude's "Connected" line also needs a via.
        // Without one the line stays that of a tool that was found.
        QTest::newRow("bar without via: ring, line of the found tool")
            << "claude" << true << true << "" << ClaudeSource::website << false << ""
            << kFoundClaude << Trailing::ring;
        QTest::newRow("via without bar is not connected")
            << "codex" << false << false << "chatgpt.com" << autoSource << false << ""
            << "Log in with chatgpt.com" << Trailing::logIn;
        // An id that no rule knows gets an empty line and the plain login button, even when marked
        // as detected.
        QTest::newRow("unknown tool") << "other" << true << false << "" << autoSource << false << ""
                                      << "" << Trailing::logIn;
    }
    void statusAndControl() {
        QFETCH(QString, tool);
        QFETCH(bool, detected);
        QFETCH(bool, hasBar);
        QFETCH(QString, via);
        QFETCH(ClaudeSource, source);
        QFETCH(bool, signingIn);
        QFETCH(QString, antigravityVia);
        QFETCH(QString, status);
        QFETCH(Trailing, control);
        Situation s;
        s.toolId = tool;
        s.detected = detected;
        if (hasBar) {
            s.sessionBar = StoreTestKit::bar("five_hour", 40);
        }
        // Empty cells leave the field untouched, so the rules see an absent value and not an empty
        // string. The same goes for antigravityVia below.
        if (!via.isEmpty()) {
            s.via = via;
        }
        s.claudeSource = source;
        s.waiting = signingIn;
        if (!antigravityVia.isEmpty()) {
            s.antigravityVia = antigravityVia;
        }
        QCOMPARE(ToolSetupRow::statusText(s), status);
        QCOMPARE(ToolSetupRow::trailing(s), control);
    }

    void percentText_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("99.5 rounds up") << 99.5 << "100%";
        QTest::newRow("12.4 rounds down") << 12.4 << "12%";
        // The row that tells the rounding rules apart: rounding halves to even would give 0% here,
        // while 99.5 gives 100% under both rules.
        QTest::newRow("0.5 away from zero") << 0.5 << "1%";
        // NaN and infinity have no whole number to round to, so the text shows a dash before the
        // percent sign.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "–%";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "–%";
    }
    void percentText() {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QCOMPARE(ToolSetupRow::percentText(percent), text);
        // The ring must show the same text as the static function for the same value, non-finite
        // values included.
        SessionRing ring;
        ring.setPercent(percent);
        QCOMPARE(ring.text(), text);
    }

    // Both ways of logging in Claude, the filled button and the link beside it, show a clear
    // mark while they have the focus, in either look.
    void claudeChoiceShowsFocus_data() { addLookRows(); }
    // The row is built for a found Claude with the website as source, because only then are both
    // buttons on offer. The source is set before the row exists, and the second wait covers a
    // refresh that the change may set off.
    void claudeChoiceShowsFocus() {
        QFETCH(bool, dark);
        KitStyle::install();
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QTRY_VERIFY(!store.refreshing());
        store.setClaudeSource(ClaudeSource::website);
        QTRY_VERIFY(!store.refreshing());
        ToolSetupRow row(*ToolInfo::find("claude"), store, true, nullptr, nullptr, {});
        row.setPalette(dark ? Palettes::dark() : Palettes::light());
        row.setAutoFillBackground(true);
        row.resize(480, 90);
        row.show();
        row.activateWindow();
        // A widget has keyboard focus only while its window is active, so measuring earlier could
        // find no mark at all.
        QVERIFY(QTest::qWaitForWindowActive(&row));
        for (const char* name : {"useClaudeCodeLogin", "websiteLogIn"}) {
            auto* button = row.findChild<QPushButton*>(name);
            const double strength = focusMarkStrength(*button);
            // The message names the button and its measured strength, since one loop checks both.
            QVERIFY2(strength >= kClearFocusMark,
                     qPrintable(QStringLiteral("%1: %2").arg(name).arg(strength)));
        }
        // The style belongs to the whole application, so Fusion is put in place for the tests that
        // run after this one. QApplication takes ownership of the new style object.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    // The row as the connection step shows it, reading the store as it changes.
    void claudeCodeLoginSwitchesToAutomatic() {
        // Starts from the website source, since the button under test appears only in that state.
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QTRY_VERIFY(!store.refreshing());
        store.setClaudeSource(ClaudeSource::website);
        QTRY_VERIFY(!store.refreshing());
        ToolSetupRow row(*ToolInfo::find("claude"), store, true, nullptr, nullptr, {});
        QCOMPARE(row.shownTrailing(), Trailing::claudeChoice);

        row.findChild<QPushButton*>("useClaudeCodeLogin")->click();
        // Nothing here runs the event loop after the click, so the store, the saved setting and
        // the row must all have changed by the time click() returns.
        QCOMPARE(store.claudeSource(), ClaudeSource::automatic);
        QCOMPARE(kit.defaults().string("claudeSource"), std::optional<QString>("Automatic"));
        QCOMPARE(row.shownTrailing(), Trailing::logIn);
        // The line stays the same through the switch, because it tells what was found and not
        // which source is set.
        QCOMPARE(row.statusLine(), kFoundClaude);

        // Numbers arrive: the ring and the way they came.
        StoreTestKit::setLimits(store, "claude", {StoreTestKit::bar("five_hour", 12.4)});
        QCOMPARE(row.shownTrailing(), Trailing::ring);
        QCOMPARE(row.findChild<SessionRing*>()->text(), QString("12%"));
    }

    // The completion handed to the login callback may be called after the row, or even the store,
    // is gone. With the row gone it must still show the tool again in the store; with the store
    // gone it must do nothing.
    void loginCompletionReachesTheStoreWhileItLives() {
        StoreTestKit kit;
        UsageStore* store = &kit.open();
        QTRY_VERIFY(!store->refreshing());
        // Grok is hidden first so that the completion leaves a visible trace: it takes the tool
        // out of the hidden list.
        store->setHiddenTools({"grok"});
        QStringList started;
        std::function<void()> done;
        // Held by pointer so that the row can be destroyed in the middle of the test, while its
        // completion is kept in done.
        auto row = std::make_unique<ToolSetupRow>(
            *ToolInfo::find("grok"), *store, false, nullptr, nullptr,
            [&](const QString& id, std::function<void()> completion) {
                started.append(id);
                done = std::move(completion);
            });
        row->findChild<QPushButton*>("logIn")->click();
        QCOMPARE(started, QStringList{"grok"});

        row.reset();  // the sign-in outlives the row
        done();
        QVERIFY(!store->hiddenTools().contains("grok"));

        store->setHiddenTools({"grok"});
        ToolSetupRow again(*ToolInfo::find("grok"), *store, false, nullptr, nullptr,
                           [&](const QString&, std::function<void()> completion) {
                               done = std::move(completion);
                           });
        // This row stays alive while its store is replaced. After the second kit.open() the local
        // store pointer no longer points to a living store and must not be used.
        again.startLogin();
        kit.open();  // the store is gone and another one stands in its place
        done();      // and nothing is left to reach
    }

    // The application reads a new Google sign-in, wherever it was started: no row reads again
    // on its own, so that one read is all there is.
    void googleSignInLeavesTheReadToTheApplication() {
        // Builds a row for each tool on the same store, Google object and signals, so that a read
        // started by a row other than Gemini's would be noticed too.
        StoreTestKit kit;
        UsageStore& store = kit.open(StoreFakes::toolsWithoutLogs(true));
        QTRY_VERIFY(!store.refreshing());
        FakeAntigravityGoogle google;
        AppSignals announcements;
        QList<std::shared_ptr<ToolSetupRow>> rows;
        for (const ToolInfo& tool : ToolInfo::all()) {
            rows.append(std::make_shared<ToolSetupRow>(tool, store, false, &google, &announcements,
                                                       ToolSetupRow::StartLogin()));
        }
        // Relies on Gemini being third in ToolInfo::all(). The check below would fail for another
        // tool, as only Gemini gets the Google button.
        ToolSetupRow& gemini = *rows[2];
        QCOMPARE(gemini.shownTrailing(), Trailing::googleLogIn);
        gemini.findChild<QPushButton*>("googleLogIn")->click();
        QCOMPARE(google.signIns, 1);
        QCOMPARE(gemini.shownTrailing(), Trailing::waiting);

        // Passes the change on to the shared signals, so the rows hear of it that way too. Nothing
        // connected here starts a read, so the expected count is 0.
        QObject::connect(&google, &AntigravityGoogle::antigravityGoogleChanged, &announcements,
                         &AppSignals::antigravityGoogleChanged);
        // Cleared just before the sign-in ends, so that reads from opening the store aren't
        // counted.
        kit.fakes.log.clear();
        google.finishSignIn();
        // Lets queued calls run first; otherwise the wait below could pass before a late refresh
        // had even begun.
        QCoreApplication::processEvents();
        QTRY_VERIFY(!store.refreshing());
        QCOMPARE(kit.fakes.log.count("antigravity"), 0);
    }

    // Where the store doesn't read Antigravity (it wasn't installed at the start), the row
    // offers no Google sign-in, whose numbers nothing would read, and says what to do.
    void googleSignInOnlyWhereItIsRead_data() {
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("status");
        QTest::addColumn<Trailing>("control");
        QTest::newRow("Antigravity read") << true << "Log in with Google" << Trailing::googleLogIn;
        QTest::newRow("Antigravity not read")
            << false
            << "Not found on this computer — install Antigravity, then start Meterwick again."
            << Trailing::none;
    }
    void googleSignInOnlyWhereItIsRead() {
        QFETCH(bool, read);
        QFETCH(QString, status);
        QFETCH(Trailing, control);
        StoreTestKit kit;
        UsageStore& store = kit.open(StoreFakes::toolsWithoutLogs(read));
        QTRY_VERIFY(!store.refreshing());
        FakeAntigravityGoogle google;
        ToolSetupRow row(*ToolInfo::find(QStringLiteral("gemini")), store, false, &google, nullptr,
                         ToolSetupRow::StartLogin());
        // The row has to be shown, because isVisible() is false for a child of a hidden window
        // whatever the row decided.
        row.show();
        QCOMPARE(row.statusLine(), status);
        QCOMPARE(row.shownTrailing(), control);
        // The button exists in both cases and is merely hidden where Antigravity isn't read, so
        // findChild returns it either way.
        QCOMPARE(row.findChild<QPushButton*>("googleLogIn")->isVisible(), read);
    }

    // A sign-in started from the row waits with "Waiting for the browser…" and Cancel in place
    // of its button; Cancel ends the wait and the button comes back. A failed Google sign-in
    // says why in the row's line.
    void aWaitingSignInCanBeCancelledFromTheRow_data() {
        // Gemini signs in through the Google object, the other two through the start callback and
        // SignInWait. The button name follows from that.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("button");
        QTest::newRow("antigravity's Google sign-in") << "gemini"
                                                      << "googleLogIn";
        QTest::newRow("cursor's login poll") << "cursor"
                                             << "logIn";
        QTest::newRow("claude's browser sign-in") << "claude"
                                                  << "logIn";
    }
    void aWaitingSignInCanBeCancelledFromTheRow() {
        QFETCH(QString, tool);
        QFETCH(QString, button);
        StoreTestKit kit;
        UsageStore& store = kit.open(StoreFakes::toolsWithoutLogs(true));
        QTRY_VERIFY(!store.refreshing());
        FakeAntigravityGoogle google;
        AppSignals announcements;
        // Plays the part of the sign-in state kept outside the row: the row asks it through
        // SignInWait and hears of changes by signal.
        QSet<QString> waiting;
        QStringList started;
        QStringList cancelled;
        const auto setWaiting = [&](const QString& id, bool on) {
            // The casts give both branches the type void, as insert and remove return different
            // types. The set changes before the signal goes out, so a row that asks during the
            // signal gets the new answer.
            on ? (void)waiting.insert(id) : (void)waiting.remove(id);
            emit announcements.signInWaitingChanged(id);
        };
        ToolSetupRow row(
            *ToolInfo::find(tool), store, false, &google, &announcements,
            [&](const QString& id, std::function<void()>) {
                // The completion is ignored, so this sign-in never finishes by itself and can end
                // only through Cancel.
                started.append(id);
                setWaiting(id, true);
            },
            SignInWait{[&](const QString& id) { return waiting.contains(id); },
                       [&](const QString& id) {
                           cancelled.append(id);
                           setWaiting(id, false);
                       }});
        row.show();
        // Taken before the click, to check later that a cancelled sign-in leaves no message
        // behind.
        const QString line = row.statusLine();
        row.findChild<QPushButton*>(button)->click();
        QCOMPARE(row.shownTrailing(), Trailing::waiting);
        auto* wait = row.findChild<BrowserWait*>();
        QVERIFY(wait->isVisible());
        QCOMPARE(wait->findChild<QLabel*>("waitText")->text(), "Waiting for the browser…");
        wait->cancelButton()->click();
        QCOMPARE(row.shownTrailing(), tool == "gemini" ? Trailing::googleLogIn : Trailing::logIn);
        // Exactly one of the two paths must be used, once: 1 + 0 for Gemini, 0 + 1 for Cursor and
        // Claude. The sum of starts below works the same way.
        QCOMPARE(google.cancels + int(cancelled.size()), 1);
        QCOMPARE(google.signIns + int(started.size()), 1);
        QCOMPARE(row.statusLine(), line);

        google.setFailure("Couldn't start Google sign-in. Try again.");
        // The failure is set in all three cases, but only Gemini's row may show it; the others
        // keep their own line.
        QCOMPARE(row.statusLine(), tool == "gemini" ? google.failure() : line);
    }

    // A failed Google sign-in is said in the row's line in a red that reads at 4.5:1 in either
    // look, the look having changed while the row was shown.
    void failureLineReads_data() { addLookRows(); }
    void failureLineReads() {
        QFETCH(bool, dark);
        StoreTestKit kit;
        UsageStore& store = kit.open(StoreFakes::toolsWithoutLogs(true));
        QTRY_VERIFY(!store.refreshing());
        FakeAntigravityGoogle google;
        ToolSetupRow row(*ToolInfo::find(QStringLiteral("gemini")), store, false, &google, nullptr,
                         {}, {});
        // Starts in the opposite look: for the dark case the row is shown light, the failure
        // arrives, and only then does the palette turn dark. A red picked once, when the failure
        // came, would be measured against the wrong ground.
        row.setPalette(dark ? Palettes::light() : Palettes::dark());
        row.setAutoFillBackground(true);
        row.resize(480, 70);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        google.setFailure(QStringLiteral("Couldn't start Google sign-in. Try again."));
        row.setPalette(dark ? Palettes::dark() : Palettes::light());
        QCoreApplication::processEvents();
        auto* status = row.findChild<QLabel*>(QStringLiteral("status"));
        // Makes sure the label measured next really holds the failure and not the ordinary line.
        QCOMPARE(status->text(), google.failure());
        // Contrast is taken from the colours in the label's rendered image, not from its palette,
        // so it covers what is really drawn.
        const ShownColours shown = shownColours(shownImage(*status));
        QVERIFY2(shown.contrast() >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3")
                                                         .arg(shown.ink.name(), shown.ground.name())
                                                         .arg(shown.contrast(), 0, 'f', 2)));
    }

    // A bar's percent outside the model must not draw a full ring, nor crash the rounding; the
    // via text comes from outside and is never read as markup.
    void outsideValuesAreShownSafely() {
        // Infinity goes in through the store, so the whole way from a stored bar to the painted
        // ring is covered.
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QTRY_VERIFY(!store.refreshing());
        StoreTestKit::setLimits(
            store, "codex",
            {StoreTestKit::bar("primary", std::numeric_limits<double>::infinity())});
        ToolSetupRow row(*ToolInfo::find("codex"), store, false, nullptr, nullptr, {});
        auto* ring = row.findChild<SessionRing*>();
        QCOMPARE(row.shownTrailing(), Trailing::ring);
        QCOMPARE(ring->text(), QString("–%"));
        // The ring has a value, but infinity has become NaN, so drawing can tell it from a real
        // percentage.
        QVERIFY(std::isnan(*ring->percent()));
        ring->resize(40, 40);
        QImage image(40, 40, QImage::Format_ARGB32);
        ring->render(&image);  // paints without trouble

        // QLabel's default format guesses whether a text is rich text, so each label has to be set
        // to plain text explicitly. The search goes through nested children too.
        for (QLabel* label : row.findChildren<QLabel*>()) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }
};

// Supplies main() with the application object that widgets need. Since the class with Q_OBJECT is
// declared in a .cpp file, its moc output has to be included below the class.
QTEST_MAIN(TestToolSetupRow)
#include "tst_toolsetuprow.moc"
