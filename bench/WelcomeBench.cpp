#include "WelcomeBench.h"

#include "BenchProbes.h"
#include "FakeLoginItem.h"
#include "StoreTestKit.h"
#include "ui/onboarding/Onboarding.h"

#include <QAnimationDriver>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QTest>

namespace {

// Finds the driver that Qt runs every animation with, by its first tick.
class DriverWatch : public QObject {
public:
    QPointer<QAnimationDriver> driver;
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!driver && event->type() == QEvent::Timer) {
            driver = qobject_cast<QAnimationDriver*>(receiver);
        }
        return false;
    }
};

}  // namespace

void welcomePasses(double idleSeconds, const std::function<void(QJsonObject)>& print) {
    StoreTestKit kit;
    UsageStore& store = kit.open(StoreFakes::toolsWithoutLogs(true));
    while (store.refreshing()) {
        QCoreApplication::processEvents();
    }
    FakeLoginItem loginItem;
    Onboarding onboarding(
        kit.defaults(),
        OnboardingServices{kit.fakes.alerts, loginItem, {}, nullptr, nullptr, {}, {}, {}});
    DriverWatch animations;
    qApp->installEventFilter(&animations);
    onboarding.showOnboarding(store);
    // The icons land over 0.45 s and start bobbing 0.5 s later, on the store's clock.
    kit.world.clock.advance(1);
    QTest::qWait(1500);

    Paints paints;
    qApp->installEventFilter(&paints);
    const IdleCost open = idleFor(idleSeconds);
    const int openPaints = paints.count;
    print({{QStringLiteral("pass"), QStringLiteral("welcomeOpen")},
           {QStringLiteral("seconds"), idleSeconds},
           {QStringLiteral("timerEvents"), open.timerEvents},
           {QStringLiteral("paints"), openPaints},
           {QStringLiteral("cpuMs"), open.cpuMs},
           {QStringLiteral("corePercent"), open.cpuMs / (idleSeconds * 10)}});

    onboarding.window()->close();
    // The animation driver stops on its turn after the window's last animation: the closed
    // pass starts then. One that never stops shows in that pass's timer events.
    qApp->removeEventFilter(&animations);
    const QDeadlineTimer deadline(10000);
    while (animations.driver && animations.driver->isRunning() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // The window's own timers and the animations'; the store's fakes keep their own schedule,
    // counted apart.
    const QObject* window = onboarding.window();
    const IdleCost closed = idleFor(idleSeconds, [window](const QObject* receiver) {
        if (receiver->inherits("QAnimationDriver")) {
            return true;
        }
        for (const QObject* o = receiver; o != nullptr; o = o->parent()) {
            if (o == window) {
                return true;
            }
        }
        return false;
    });
    print({{QStringLiteral("pass"), QStringLiteral("welcomeClosed")},
           {QStringLiteral("seconds"), idleSeconds},
           {QStringLiteral("timerEvents"), closed.timerEvents},
           {QStringLiteral("otherTimerEvents"), closed.otherTimerEvents},
           {QStringLiteral("paints"), paints.count - openPaints},
           {QStringLiteral("cpuMs"), closed.cpuMs}});
    qApp->removeEventFilter(&paints);
}
