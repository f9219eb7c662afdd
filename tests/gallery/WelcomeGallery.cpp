#include "WelcomeGallery.h"

#include "FakeAntigravityGoogle.h"
#include "FakeLoginItem.h"
#include "StoreTestKit.h"
#include "ui/onboarding/Onboarding.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/panel/Palettes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

namespace {

// Lets the springs and the step change settle in real time.
void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

}  // namespace

bool welcomePictures(const QDir& out) {
    bool ok = true;
    const QStringList names = {QStringLiteral("welcome"), QStringLiteral("connect"),
                               QStringLiteral("look"), QStringLiteral("done")};
    // `signingIn`: Cursor's sign-in waits for the browser, Antigravity's Google sign-in failed.
    const auto picture = [&](int step, bool signingIn, bool dark) {
        StoreTestKit kit;
        // Claude Code is on this computer and delivers numbers; Codex is there too.
        kit.world.writeHomeFile(QStringLiteral(".claude/settings.json"), "{}");
        kit.world.writeHomeFile(QStringLiteral(".codex/auth.json"), "{}");
        kit.world.writeHomeFile(QStringLiteral(".gemini/antigravity/daemon/x"), "x");
        UsageStore& store = kit.open(StoreFakes::toolsWithoutLogs(true));
        while (store.refreshing()) {
            QCoreApplication::processEvents();
        }
        store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        StoreTestKit::setLimits(store, QStringLiteral("claude"),
                                {StoreTestKit::bar(QStringLiteral("five_hour"), 41.7)});
        FakeLoginItem loginItem;
        FakeAntigravityGoogle google;
        OnboardingServices services{kit.fakes.alerts, loginItem, {}, nullptr, nullptr, {}, {}};
        if (signingIn) {
            google.setFailure(QStringLiteral(
                "Couldn't start Google sign-in: another program is using port 51123 on this "
                "computer. Close the program that signs in there, or finish its sign-in, then "
                "try again."));
            services.google = &google;
            services.signInWait.isWaiting = [](const QString& toolId) {
                return toolId == QStringLiteral("cursor");
            };
        }
        Onboarding onboarding(kit.defaults(), services);
        onboarding.showOnboarding(store);
        QWidget* window = onboarding.window();
        window->setPalette(dark ? Palettes::dark() : Palettes::light());
        OnboardingView* view = onboarding.view();
        for (int i = 0; i < step; ++i) {
            view->next();
        }
        kit.world.clock.advance(1);
        settle(1500);
        if (signingIn) {
            // The rows that wait and failed are at the bottom of the step.
            if (auto* area = window->findChild<QScrollArea*>()) {
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            }
            settle(300);
        }
        const QImage image = window->grab().toImage();
        const QString name =
            QStringLiteral("welcome-%1-%2%3-%4")
                .arg(step)
                .arg(names[step], signingIn ? QStringLiteral("-signing-in") : QString(),
                     dark ? QStringLiteral("dark") : QStringLiteral("light"));
        const QString path = out.filePath(name + QStringLiteral(".png"));
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok = false;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    };
    for (int step = 0; step < OnboardingView::kSteps; ++step) {
        for (const bool dark : {false, true}) {
            picture(step, false, dark);
        }
    }
    for (const bool dark : {false, true}) {
        picture(1, true, dark);
    }
    return ok;
}
