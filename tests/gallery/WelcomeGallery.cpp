#include "GalleryWalk.h"

#include "FakeLoginItem.h"
#include "StoreTestKit.h"
#include "ui/onboarding/Onboarding.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/panel/Palettes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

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

bool walkWelcome(const GalleryVisit& visit) {
    bool ok = true;
    const QStringList names = {QStringLiteral("welcome"), QStringLiteral("connect"),
                               QStringLiteral("look"), QStringLiteral("done")};
    // A roomy screen, and 1366 × 768 at 1.5× with a top panel, where the steps scroll.
    const QList<std::pair<QString, QRect>> screens{
        {QString(), QRect(0, 0, 1280, 772)}, {QStringLiteral("-small"), QRect(0, 28, 911, 484)}};
    for (const auto& [screenName, screen] : screens) {
        for (int step = 0; step < OnboardingView::kSteps; ++step) {
            for (const bool dark : {false, true}) {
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
                Onboarding onboarding(
                    kit.defaults(),
                    OnboardingServices{kit.fakes.alerts, loginItem, {}, nullptr, nullptr, {}});
                onboarding.showOnboarding(store);
                auto* window = qobject_cast<OnboardingWindow*>(onboarding.window());
                window->fitTo(screen);
                window->setPalette(dark ? Palettes::dark() : Palettes::light());
                OnboardingView* view = onboarding.view();
                for (int i = 0; i < step; ++i) {
                    view->next();
                }
                kit.world.clock.advance(1);
                settle(1500);
                const QString name =
                    QStringLiteral("welcome-%1-%2-%3")
                        .arg(step)
                        .arg(names[step], dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                    screenName;
                ok = visit(*window, name) && ok;
            }
            // The closing step scrolls: its lower half (the settings and the note on what is
            // sent) gets a picture of its own.
            if (step + 1 == OnboardingView::kSteps) {
                if (auto* area = view->stepContent()->findChild<QScrollArea*>()) {
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                } else if (auto* self = qobject_cast<QScrollArea*>(view->stepContent())) {
                    self->verticalScrollBar()->setValue(self->verticalScrollBar()->maximum());
                }
                settle(200);
                const QString lower =
                    out.filePath(QStringLiteral("welcome-3-done-lower-%1.png")
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
                ok = window->grab().toImage().save(lower) && ok;
                std::printf("%s\n", qPrintable(lower));
            }
        }
    }
    return ok;
}
