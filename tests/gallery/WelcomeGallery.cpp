#include "WelcomeGallery.h"

#include "FakeLoginItem.h"
#include "StoreTestKit.h"
#include "ui/onboarding/Onboarding.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/panel/Palettes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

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
            QWidget* window = onboarding.window();
            window->setPalette(dark ? Palettes::dark() : Palettes::light());
            OnboardingView* view = onboarding.view();
            for (int i = 0; i < step; ++i) {
                view->next();
            }
            kit.world.clock.advance(1);
            settle(1500);
            const QImage image = window->grab().toImage();
            const QString name =
                QStringLiteral("welcome-%1-%2-%3")
                    .arg(step)
                    .arg(names[step], dark ? QStringLiteral("dark") : QStringLiteral("light"));
            const QString path = out.filePath(name + QStringLiteral(".png"));
            if (!image.save(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                ok = false;
            } else {
                std::printf("%s\n", qPrintable(path));
            }
        }
    }
    return ok;
}
