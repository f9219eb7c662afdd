/*
 * Drives the welcome window through its steps and checks what each way of leaving it does to the
 * settings, the login item and the alerts. A harness builds the store, the fakes and the
 * Onboarding object; open() shows the window, and the tests press its buttons or call next() and
 * back() on the view. Finishing or skipping registers the login item if that is wanted, then
 * stores onboardingDone and drops the window, and only then calls the alerts. Closing the window
 * early finishes nothing and keeps it for later. Each step is built when it is shown, so its
 * widgets must be looked up again after a move.
 */
#include "FakeLoginItem.h"
#include "FakeNotifier.h"
#include "FakeWorkspace.h"
#include "KeyboardWalk.h"
#include "StoreTestKit.h"
#include "app/AntigravityLauncher.h"
#include "services/AlertManager.h"
#include "ui/onboarding/Onboarding.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/onboarding/StepDots.h"
#include "ui/onboarding/StyleOption.h"
#include "ui/onboarding/ToolSetupRow.h"
#include "ui/onboarding/WelcomeIconRow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// A welcome window over a store of fakes.
struct Harness {
    // Without arguments this is a desktop with the recording alerts and no traces of Antigravity.
    // The constructor returns with the store at rest and no window shown yet; open() shows it.
    explicit Harness(AlertService* otherAlerts = nullptr, bool antigravityTraces = false,
                     PanelAccess access = {})
        : panelAccess(std::move(access)) {
        // Written before the store opens, and in step with the fakes, which are told about the
        // traces through the same flag.
        if (antigravityTraces) {
            kit.world.writeHomeFile(".gemini/antigravity/daemon/x", "x");
        }
        store = &kit.open(StoreFakes::toolsWithoutLogs(antigravityTraces));
        // The launcher looks for its application under this name; keepAntigravitySwitch() installs
        // a desktop file that matches it.
        kit.defaults().setStringList(AntigravityLauncher::kCandidatesKey, {"antigravity.desktop"});
        onboarding = std::make_unique<Onboarding>(
            kit.defaults(),
            OnboardingServices{
                otherAlerts ? *otherAlerts : alerts,
                loginItem,
                [this](const QString& id, std::function<void()>) { logins.append(id); },
                nullptr,
                nullptr,
                [this] { launcher.keepAntigravityRunningIfWanted(); },
                {},
                [this] {
                    return panelAccess;
                }});
        // What the rest of the finish had done by the time each alert call came.
        alerts.describe = [this] {
            // Read at the moment of each alert call. A call made before the setting was stored or
            // the window dropped would record "done=no" or "window=yes" and fail finishOrder().
            return QStringLiteral("done=%1 window=%2")
                .arg(kit.defaults().boolean("onboardingDone").value_or(false) ? "yes" : "no",
                     onboarding && onboarding->window() ? "yes" : "no");
        };
        // Waits out any refresh begun by opening the store, so that its results don't arrive in
        // the middle of a test.
        QTRY_VERIFY(!store->refreshing());
    }

    // The reference is good only for the current window. After a finish the window is gone, and
    // the view has to be fetched again.
    OnboardingView& open() {
        onboarding->showOnboarding(*store);
        return *onboarding->view();
    }

    // Searches by object name and gives null when the step on show has no such widget, which
    // keepAntigravitySwitch() uses to tell that the switch is missing.
    template <typename T = QPushButton>
    T* find(const QString& name) const {
        return onboarding->view()->findChild<T*>(name);
    }

    // The order of these members matters. The alerts refer into the kit, the launcher is built
    // from the workspace and the kit's settings, and onboarding stands last so that it is
    // destroyed first, while everything its callbacks use still exists.
    StoreTestKit kit;
    UsageStore* store = nullptr;
    RecordingAlerts& alerts = kit.fakes.alerts;
    FakeLoginItem loginItem;
    FakeWorkspace workspace;
    AntigravityLauncher launcher{workspace, kit.defaults(), false};
    QStringList logins;
    PanelAccess panelAccess;
    std::unique_ptr<Onboarding> onboarding;
};

// Joins all labels of the step on show, hidden ones too, so a test can look for words without
// knowing which label carries them.
QString stepTexts(const OnboardingView& view) {
    QStringList texts;
    for (const QLabel* label : view.stepContent()->findChildren<QLabel*>()) {
        texts.append(label->text());
    }
    return texts.join(QLatin1Char('\n'));
}

}  // namespace

class TestOnboarding : public QObject {
    Q_OBJECT

private slots:
    void fitsTheScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        // 1366 × 768 at 1.5×, less a top panel of 28.
        QTest::newRow("1366x768 at 1.5") << QRect(0, 28, 911, 484) << 444 << true;
        // In the row above, 768 / 1.5 is 512, less 28 gives 484, and the window takes 444 of it.
        // Here 772 leaves room for the full 520, so nothing scrolls.
        QTest::newRow("1280x800") << QRect(0, 0, 1280, 772) << 520 << false;
        // A height of -1 stands for the view's own minimum, which the test reads from the view
        // instead of fixing a number.
        QTest::newRow("tiny: the least the window takes") << QRect(0, 0, 640, 100) << -1 << true;
    }
    // Where the screen is too short, the window takes what there is: the buttons stay in view
    // and every step scrolls above them.
    void fitsTheScreen() {
        QFETCH(QRect, available);
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        Harness h;
        OnboardingView& view = h.open();
        auto* window = qobject_cast<OnboardingWindow*>(h.onboarding->window());
        QVERIFY(window != nullptr);
        // Fitting to the row's rectangle directly keeps the result independent of the screen the
        // test runs on.
        window->fitTo(available);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->height(), height < 0 ? view.minimumHeight() : height);
        // Asking for the centre only is deliberate: a window at its minimum height may be taller
        // than the space it was given.
        QVERIFY(available.contains(window->geometry().center()));
        for (int step = 0; step < OnboardingView::kSteps; ++step) {
            // Lets the layout of the new step settle; sizes and scroll range read too early could
            // still be those of the step before.
            QCoreApplication::processEvents();
            for (QPushButton* button : {view.primaryButton(), view.backButton()}) {
                if (button->isVisible()) {
                    // A button's own position is relative to its parent, so it is mapped to the
                    // window before the two are compared.
                    const QRect shown(button->mapTo(window, QPoint()), button->size());
                    QVERIFY2(window->rect().contains(shown), qPrintable(button->text()));
                }
            }
            // A scroll bar's maximum is above 0 only when the content is taller than the space it
            // is shown in.
            QCOMPARE(view.body()->verticalScrollBar()->maximum() > 0, scrolls);
            if (step + 1 < OnboardingView::kSteps) {
                view.next();
            }
        }
    }

    void movingThroughTheSteps() {
        Harness h;
        OnboardingView& view = h.open();
        QWidget* window = h.onboarding->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->size(), QSize(560, 520));
        QVERIFY(window->windowTitle().isEmpty());
        // The current step's dot is 18 wide and the others 7, so the position of the 18 tells the
        // step.
        QCOMPARE(view.dots()->targetWidths(), (QList<double>{18, 7, 7, 7}));
        QVERIFY(view.skipButton()->isVisible());
        QVERIFY(!view.skipButton()->toolTip().isEmpty());
        QVERIFY(!view.backButton()->isVisible());
        QCOMPARE(view.primaryButton()->text(), QString("Continue"));

        view.primaryButton()->click();
        QCOMPARE(view.step(), 1);
        QCOMPARE(view.dots()->targetWidths(), (QList<double>{7, 18, 7, 7}));
        QVERIFY(!view.skipButton()->isVisible());
        QVERIFY(view.backButton()->isVisible());
        QCOMPARE(view.stepContent()->findChildren<ToolSetupRow*>().size(), 5);

        view.backButton()->click();
        QCOMPARE(view.step(), 0);
        // The keys go to the window, not to a button: Return has to act as the primary button
        // does. Three presses lead from step 0 to step 3, and the fourth, below, finishes.
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(view.step(), 3);
        QCOMPARE(view.primaryButton()->text(), QString("Start using Meterwick"));
        // Reaching the last step must store nothing yet; only finishing does.
        QVERIFY(!h.kit.defaults().boolean("onboardingDone"));

        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(h.kit.defaults().boolean("onboardingDone"), std::optional<bool>(true));
        QVERIFY(!h.onboarding->window());
    }

    // The first and the last step say where the panel is: in the tray; where the desktop shows
    // none, nowhere near a tray (nor its scrolling), and the last step names what opens it
    // instead.
    void whereThePanelIs_data() {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("opener");
        // The opener stays empty because the test looks for it only where there is no tray.
        QTest::newRow("a tray") << true << QStringLiteral("Ctrl+Alt+U") << QString();
        QTest::newRow("no tray, a shortcut")
            << false << QStringLiteral("Ctrl+Alt+U") << QStringLiteral("Press Ctrl+Alt+U");
        QTest::newRow("no tray, no shortcut")
            << false << QString() << QStringLiteral("Start Meterwick again");
    }
    void whereThePanelIs() {
        QFETCH(bool, tray);
        QFETCH(QString, shortcut);
        QFETCH(QString, opener);
        Harness h(nullptr, false, PanelAccess{tray, shortcut});
        OnboardingView& view = h.open();
        // Read before moving on, as the labels of this step go when the next one is built.
        const QString first = stepTexts(view);
        // Comparing with the flag itself makes one line serve both ways: the word must be there
        // with a tray and must be missing without one.
        QCOMPARE(first.contains(QStringLiteral("tray")), tray);
        for (int step = 1; step < OnboardingView::kSteps; ++step) {
            view.next();
        }
        const QString last = stepTexts(view);
        QCOMPARE(last.contains(QStringLiteral("in your panel's tray, beside the clock")), tray);
        // Scrolling switches tools over the tray's item only.
        QCOMPARE(last.contains(QStringLiteral("switch between your tools")), tray);
        QCOMPARE(view.stepContent()->findChild<QWidget*>(QStringLiteral("mockMenuBar")) != nullptr,
                 tray);
        if (!tray) {
            QVERIFY2(last.contains(opener), qPrintable(last));
        }
    }

    // Each step is made anew when it is shown: going back to the welcome brings its icons in
    // again from nothing.
    void welcomeIconsRevealAgain() {
        Harness h;
        OnboardingView& view = h.open();
        FakeClock& clock = h.kit.world.clock;
        auto* row = view.stepContent()->findChild<WelcomeIconRow*>();
        QVERIFY(row);
        clock.advance(0.45);
        QCOMPARE(row->shown(), 5);
        view.next();
        view.back();
        // The earlier pointer belonged to the step that was left and mustn't be used any more. The
        // new row starts at 0 icons, and another 0.45 s brings in all five.
        row = view.stepContent()->findChild<WelcomeIconRow*>();
        QCOMPARE(row->shown(), 0);
        clock.advance(0.45);
        QCOMPARE(row->shown(), 5);
    }

    void finishOrder_data() {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("launchAtLogin");
        QTest::addColumn<bool>("alreadyEnabled");
        QTest::addColumn<std::optional<QString>>("failure");
        // How many registrations the finish should ask for: one if opening at login is wanted and
        // not yet set up, otherwise none.
        QTest::addColumn<int>("registered");
        // The switch is turned by the reader's "Toggle", not clicked.
        QTest::addColumn<bool>("byReader");
        // Skipping passes over the step with the switch, so its starting state counts. That is on,
        // hence one registration.
        QTest::newRow("skipped on the first step")
            << true << true << false << std::optional<QString>() << 1 << false;
        QTest::newRow("finished, login switched on")
            << false << true << false << std::optional<QString>() << 1 << false;
        QTest::newRow("finished, login switched off")
            << false << false << false << std::optional<QString>() << 0 << false;
        QTest::newRow("finished, login switched off by a screen reader")
            << false << false << false << std::optional<QString>() << 0 << true;
        // The switch stays on, but the login item is enabled already, so there is nothing to
        // register.
        QTest::newRow("already registered")
            << false << true << true << std::optional<QString>() << 0 << false;
    }
    void finishOrder() {
        QFETCH(bool, skip);
        QFETCH(bool, launchAtLogin);
        QFETCH(bool, alreadyEnabled);
        QFETCH(std::optional<QString>, failure);
        QFETCH(int, registered);
        QFETCH(bool, byReader);
        Harness h;
        h.loginItem.enabled = alreadyEnabled;
        h.loginItem.failure = failure;
        // Remembered as an optional, so that "not stored" is kept apart from any value. Finishing
        // without choosing a look must leave it exactly so.
        const auto style = h.kit.defaults().string("menuBarStyle");
        OnboardingView& view = h.open();
        if (skip) {
            view.skipButton()->click();
        } else {
            for (int i = 0; i < 3; ++i) {
                view.primaryButton()->click();
            }
            auto* launch = h.find<QAbstractButton>("launchAtLogin");
            if (!launchAtLogin && byReader) {
                // Works the switch through its accessibility interface, as a screen reader does,
                // so no mouse or key event is involved.
                QAccessible::queryAccessibleInterface(launch)->actionInterface()->doAction(
                    QAccessibleActionInterface::toggleAction());
            } else if (!launchAtLogin) {
                launch->click();
            }
            QCOMPARE(launch->isChecked(), launchAtLogin);
            // Checked beside the button's own state, because a change made without a click could
            // alter the switch and never reach the view.
            QCOMPARE(view.launchAtLogin(), launchAtLogin);
            view.primaryButton()->click();
        }
        QCOMPARE(h.loginItem.registerCalls, registered);
        // Leaving the switch off means not registering; it must not take away a registration.
        QCOMPARE(h.loginItem.unregisterCalls, 0);
        QCOMPARE(h.alerts.calls, (QStringList{"registerDefaults done=yes window=no",
                                              "requestAuthorization done=yes window=no"}));
        QCOMPARE(h.kit.defaults().string("menuBarStyle"), style);
        // Empty, not false: a switch that nobody touched leaves no choice in the settings.
        QCOMPARE(h.kit.defaults().boolean("keepAntigravityRunning"), std::optional<bool>());
    }

    // A registration that fails is said on the last step, under the switch, which shows the
    // login item as it is; the window stays until the user finishes again, which tries no more.
    // The General page says it too, until a change works.
    void failedRegistrationIsShown_data() {
        QTest::addColumn<bool>("skip");
        QTest::newRow("skipped on the first step") << true;
        QTest::newRow("finished on the last step") << false;
    }
    void failedRegistrationIsShown() {
        QFETCH(bool, skip);
        const QString text = QStringLiteral(
            "Meterwick can't open at login: it needs the folder /home/ada/.config/autostart, but "
            "a file named /home/ada/.config/autostart is in the way. Move or rename that file, "
            "then try again.");
        Harness h;
        h.loginItem.registerFailure = text;
        OnboardingView& view = h.open();
        if (!skip) {
            for (int i = 0; i < 3; ++i) {
                view.primaryButton()->click();
            }
        }
        (skip ? view.skipButton() : view.primaryButton())->click();
        // The attempt was made once and failed, so nothing after it may have happened: the window
        // is still up, onboardingDone isn't stored and the alerts haven't been called.
        QCOMPARE(h.loginItem.registerCalls, 1);
        QVERIFY(h.onboarding->window() && h.onboarding->window()->isVisible());
        QVERIFY(!h.kit.defaults().boolean("onboardingDone"));
        QVERIFY(h.alerts.calls.isEmpty());
        // Skipping from the first step ends up here too, since only the last step has the switch
        // under which the failure is told.
        QCOMPARE(view.step(), 3);
        // The label is looked up afresh on every try, because the step may be rebuilt in between
        // and a pointer kept from earlier would then be dead.
        QTRY_VERIFY(h.find<QLabel>("loginFailure") &&
                    h.find<QLabel>("loginFailure")->isVisibleTo(&view));
        QLabel* failure = h.find<QLabel>("loginFailure");
        // Scrolled into view: the switch sits low on the step.
        auto* area = view.stepContent()->findChild<QScrollArea*>();
        QVERIFY(area);
        // Tried repeatedly, as the scrolling may come after the label appears. The whole label has
        // to be inside the viewport, not just a part of it.
        QTRY_VERIFY(area->viewport()->rect().contains(
            QRect(failure->mapTo(area->viewport(), QPoint()), failure->size())));
        QCOMPARE(failure->text(), text);
        // The message holds a path, and plain text keeps characters in it from being read as
        // markup.
        QCOMPARE(failure->textFormat(), Qt::PlainText);
        QVERIFY(!h.find<QAbstractButton>("launchAtLogin")->isChecked());
        QVERIFY(!view.launchAtLogin());
        QCOMPARE(h.loginItem.unresolvedFailure(), std::optional<QString>(text));

        // The switch is off by now, so this finish asks for no registration: the count stays at 1,
        // and the setup completes with both alert calls. The failure itself stays on record.
        view.primaryButton()->click();
        QVERIFY(!h.onboarding->window());
        QCOMPARE(h.loginItem.registerCalls, 1);
        QCOMPARE(h.kit.defaults().boolean("onboardingDone"), std::optional<bool>(true));
        QCOMPARE(h.alerts.calls.size(), 2);
        QCOMPARE(h.loginItem.unresolvedFailure(), std::optional<QString>(text));
    }

    // The notification "permission" on this desktop is whether a notification server answers.
    void finishAsksTheNotifier() {
        // A second world with its own settings, apart from the harness's. It is declared before
        // the harness, as are the notifier and the manager, so the alert service outlives the
        // Onboarding that calls it.
        TestEnvironment world;
        FakeNotifier notifier;
        notifier.serverRuns = false;
        AlertManager alerts(*world.defaults, world.clock, notifier);
        Harness h(&alerts);
        h.open();
        h.onboarding->finishOnboarding();
        // The notifier's answer may come later than the finish, so it is waited for. With no
        // server running, it counts as a refusal.
        QTRY_VERIFY(alerts.permissionDenied());
        // The alert defaults are stored all the same; they don't depend on the answer.
        QCOMPARE(world.defaults->boolean("alertAt80"), std::optional<bool>(true));
    }

    void closingEarlyKeepsTheWindow() {
        Harness h;
        OnboardingView& view = h.open();
        QWidget* window = h.onboarding->window();
        view.next();
        view.next();
        view.next();
        // Turned off so that the reopened window has something to remember besides its step; a new
        // window has it on.
        h.find<QAbstractButton>("launchAtLogin")->click();
        window->close();
        QVERIFY(!window->isVisible());
        QVERIFY(!h.kit.defaults().boolean("onboardingDone"));

        h.onboarding->showOnboarding(*h.store);
        // The very same window comes back, with the step and the switch as they were left.
        QCOMPARE(h.onboarding->window(), window);
        QVERIFY(window->isVisible());
        QCOMPARE(h.onboarding->view()->step(), 3);
        QVERIFY(!h.onboarding->view()->launchAtLogin());

        h.onboarding->finishOnboarding();
        QVERIFY(!h.onboarding->window());
        // The remembered "off" is what the finish goes by, so nothing is registered.
        QCOMPARE(h.loginItem.registerCalls, 0);
        h.onboarding->showOnboarding(*h.store);
        // After a finish the window is a new one: it begins at the first step with the switch on
        // again.
        QCOMPARE(h.onboarding->view()->step(), 0);
        QVERIFY(h.onboarding->view()->launchAtLogin());
        // Both calls come from the one finish; closing the window and showing it again added none.
        QCOMPARE(h.alerts.calls.count(), 2);
    }

    void chosenLookIsStoredAtTheClick() {
        Harness h;
        // A known look other than the one clicked below, so that the option starts unselected and
        // the click has something to change.
        h.store->setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        OnboardingView& view = h.open();
        view.next();
        view.next();
        QCOMPARE(view.stepContent()->findChildren<StyleOption*>().size(), 6);
        auto* activity = h.find<StyleOption>("styleOption-Activity rings");
        QVERIFY(!activity->selected());
        QTest::mouseClick(activity, Qt::LeftButton);
        // The choice reaches the store and the settings at the click, without waiting for the
        // finish, and closing the window early doesn't take it back.
        QCOMPARE(h.store->menuBarStyle(), MenuBarStyle::activity);
        QCOMPARE(h.kit.defaults().string("menuBarStyle"), std::optional<QString>("Activity rings"));
        QVERIFY(activity->selected());
        QVERIFY(!h.find<StyleOption>("styleOption-Rings + %")->selected());

        h.onboarding->window()->close();
        QCOMPARE(h.kit.defaults().string("menuBarStyle"), std::optional<QString>("Activity rings"));
    }

    // The six looks are reached with Tab, each showing that it has the focus; Space chooses
    // the one that has it.
    void looksByKeyboard() {
        Harness h;
        h.store->setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        OnboardingView& view = h.open();
        view.next();
        view.next();
        QWidget* window = h.onboarding->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Tab passes over widgets that aren't visible, so the step just built has to be on show
        // before the walk starts.
        QCoreApplication::processEvents();
        const QList<QWidget*> reached = tabWalk(*window, 20);
        const QList<StyleOption*> options = view.stepContent()->findChildren<StyleOption*>();
        QCOMPARE(options.size(), 6);
        for (StyleOption* option : options) {
            QVERIFY2(reached.contains(option), qPrintable(option->objectName()));
            QVERIFY2(showsFocusMark(*option), qPrintable(option->objectName()));
        }
        auto* activity = h.find<StyleOption>("styleOption-Activity rings");
        // The walk leaves the focus wherever it ended, so it is put on this option before Space is
        // pressed.
        activity->setFocus(Qt::TabFocusReason);
        QTest::keyClick(activity, Qt::Key_Space);
        QCOMPARE(h.store->menuBarStyle(), MenuBarStyle::activity);
        QVERIFY(activity->selected());
    }

    void keepAntigravitySwitch_data() {
        QTest::addColumn<bool>("traces");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("launches");
        QTest::newRow("installed, not running") << true << false << 1;
        QTest::newRow("installed, running") << true << true << 0;
        QTest::newRow("not installed: no switch") << false << false << 0;
    }
    void keepAntigravitySwitch() {
        QFETCH(bool, traces);
        QFETCH(bool, running);
        QFETCH(int, launches);
        Harness h(nullptr, traces);
        // Installed in every row, even the one without traces. There the missing switch is due to
        // the traces alone, not to the desktop file.
        h.workspace.installed.insert("antigravity.desktop",
                                     "/usr/share/applications/antigravity.desktop");
        if (running) {
            h.workspace.running = {"/usr/bin/antigravity"};
        }
        OnboardingView& view = h.open();
        for (int i = 0; i < 3; ++i) {
            view.next();
        }
        auto* keep = h.find<QAbstractButton>("keepAntigravity");
        QCOMPARE(keep != nullptr, traces);
        QVERIFY(h.workspace.launched.isEmpty());  // nothing happens on display
        if (!keep) {
            return;
        }
        QVERIFY(!keep->isChecked());
        // Switching on stores the choice and acts at once: the application is launched if it isn't
        // running, and left alone if it is.
        keep->click();
        QCOMPARE(h.kit.defaults().boolean("keepAntigravityRunning"), std::optional<bool>(true));
        QCOMPARE(h.workspace.launched.size(), launches);
        if (launches) {
            QCOMPARE(h.workspace.launched.first().second, false);  // in the background
        }
        // Switching off stores an explicit false and launches nothing, so the count stays where it
        // was.
        keep->click();
        QCOMPARE(h.kit.defaults().boolean("keepAntigravityRunning"), std::optional<bool>(false));
        QCOMPARE(h.workspace.launched.size(), launches);

        // A new window starts from the stored choice.
        keep->click();
        // The switch is on again after on, off and on, so true is what the next window has to
        // find.
        h.onboarding->finishOnboarding();
        h.open();
        QVERIFY(h.onboarding->view()->keepGemini());
    }

    // The closing note tells what is sent: nothing without a cloud database; with one, the
    // diagnostics and that they go with the account's token. Never "anonymous".
    void diagnosticsNoteFollowsTheCloud_data() {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<QString>("says");
        QTest::newRow("no cloud database") << false << "sends nothing";
        QTest::newRow("cloud database") << true << "cloud account's token";
    }
    void diagnosticsNoteFollowsTheCloud() {
        QFETCH(bool, cloud);
        QFETCH(QString, says);
        Harness h;
        // Both settings are in place before the window opens, so the note finds them when the last
        // step is built. Without them there is no cloud database to speak of.
        if (cloud) {
            h.kit.defaults().setString("serviceAddress.cloudDatabase", "http://127.0.0.1:9");
            h.kit.defaults().setString("cloudApiToken", "maker-key");
        }
        OnboardingView& view = h.open();
        for (int i = 0; i < 3; ++i) {
            view.next();
        }
        const auto* note = h.find<QLabel>("diagnosticsNote");
        QVERIFY(note);
        QVERIFY2(note->text().contains(says), qPrintable(note->text()));
        // Asked in both rows, since the word must not appear even where nothing is sent.
        QVERIFY(!note->text().contains("anonymous"));
    }
};

// The tests show real widgets, which need a full application object and not the guiless one.
QTEST_MAIN(TestOnboarding)
#include "tst_onboarding.moc"
