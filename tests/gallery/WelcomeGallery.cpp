/*
 * Takes the welcome window through its steps and hands each to a visitor, in light and dark, on a
 * roomy and a small screen; then come a sign-in under way, a computer without Antigravity and a
 * login item that fails. All of it goes through `show`, which builds a new kit, store and window
 * for each call and reaches its step by pressing on from the first.
 */
#include "GalleryWalk.h"

#include "FakeAntigravityGoogle.h"
#include "FakeLoginItem.h"
#include "StoreTestKit.h"
#include "ui/onboarding/Onboarding.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/panel/Palettes.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

bool walkWelcome(const GalleryVisit& visit) {
    bool ok = true;
    // Indexed by step: each step below OnboardingView::kSteps needs its name here, in order.
    const QStringList names = {QStringLiteral("welcome"), QStringLiteral("connect"),
                               QStringLiteral("look"), QStringLiteral("done")};
    // `signingIn`: Cursor's sign-in waits for the browser, Antigravity's Google sign-in failed.
    // `antigravity`: Antigravity is on this computer. `loginFails`: finishing could not register
    // the login item.
    const auto show = [&](int step, bool dark, const QRect& screen, bool signingIn,
                          const QString& suffix, bool antigravity = true, bool loginFails = false) {
        // The home files are written before the store is opened, so they are there for whatever
        // looks for tools from then on.
        StoreTestKit kit;
        // Claude Code is on this computer and delivers numbers; Codex is there too.
        kit.world.writeHomeFile(QStringLiteral(".claude/settings.json"), "{}");
        kit.world.writeHomeFile(QStringLiteral(".codex/auth.json"), "{}");
        if (antigravity) {
            kit.world.writeHomeFile(QStringLiteral(".gemini/antigravity/daemon/x"), "x");
        }
        UsageStore& store = kit.open(StoreFakes::toolsWithoutLogs(antigravity));
        while (store.refreshing()) {
            QCoreApplication::processEvents();
        }
        store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        StoreTestKit::setLimits(store, QStringLiteral("claude"),
                                {StoreTestKit::bar(QStringLiteral("five_hour"), 41.7)});
        FakeLoginItem loginItem;
        if (loginFails) {
            loginItem.registerFailure = QStringLiteral(
                "Meterwick can't open at login: it needs to write the file "
                "/home/ada/.config/autostart/meterwick.desktop, but a folder of that name is in "
                "the way. Move or rename that folder, then try again.");
        }
        // Stands above `onboarding`, which may be given a pointer to it, and so outlives it.
        FakeAntigravityGoogle google;
        OnboardingServices services{kit.fakes.alerts, loginItem, {}, nullptr, nullptr, {}, {}, {}};
        if (signingIn) {
            showSigningIn(google, services.signInWait);
            services.google = &google;
        }
        Onboarding onboarding(kit.defaults(), services);
        onboarding.showOnboarding(store);
        auto* window = qobject_cast<OnboardingWindow*>(onboarding.window());
        window->fitTo(screen);
        window->setPalette(dark ? Palettes::dark() : Palettes::light());
        OnboardingView* view = onboarding.view();
        for (int i = 0; i < step; ++i) {
            view->next();
        }
        if (loginFails) {
            // Finishing is what tries to register the login item, so the failure appears only
            // after this call, made on the closing step.
            view->finish();
        }
        kit.world.clock.advance(1);
        ok = settleMotion(*window) && ok;
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Step 1 while signing in, in dark, gives welcome-1-connect-signing-in-dark. The suffix
        // follows the look, as in welcome-0-welcome-light-small.
        const QString name =
            QStringLiteral("welcome-%1-%2%3-%4")
                .arg(step)
                .arg(names[step], signingIn ? QStringLiteral("-signing-in") : QString(), theme) +
            suffix;
        ok = visit(*window, name) && ok;
        // The closing step scrolls: its lower half (the settings and the note on what is sent)
        // gets a picture of its own.
        if (step + 1 == OnboardingView::kSteps) {
            // findChild looks only below the step's content, so content that is itself the scroll
            // area is handled by the other branch.
            if (auto* area = view->stepContent()->findChild<QScrollArea*>()) {
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            } else if (auto* self = qobject_cast<QScrollArea*>(view->stepContent())) {
                self->verticalScrollBar()->setValue(self->verticalScrollBar()->maximum());
            }
            ok = settleMotion(*window) && ok;
            // Number and name are written out here, not taken from `step`, so they have to change
            // if the closing step moves.
            ok =
                visit(*window, QStringLiteral("welcome-3-done-lower-%1").arg(theme) + suffix) && ok;
        }
    };
    // A roomy screen, and 1366 × 768 at 1.5× with a top panel, where the steps scroll.
    const QList<std::pair<QString, QRect>> screens{{QString(), QRect(0, 0, 1280, 772)},
                                                   {QStringLiteral("-small"), kSmallScreen}};
    // Four steps, two looks and two screens make 16 calls. The closing step gives two pictures
    // each time, so 20 pictures come from here.
    for (const auto& [screenName, screen] : screens) {
        for (int step = 0; step < OnboardingView::kSteps; ++step) {
            for (const bool dark : {false, true}) {
                show(step, dark, screen, false, screenName);
            }
        }
    }
    for (const bool dark : {false, true}) {
        // On the roomy screen alone. The sign-in marks its own name; the other two need a suffix,
        // or they would take the names of the plain pictures above.
        show(1, dark, screens.first().second, true, QString());
        show(1, dark, screens.first().second, false, QStringLiteral("-no-antigravity"), false);
        show(3, dark, screens.first().second, false, QStringLiteral("-login-failed"), true, true);
    }
    return ok;
}
