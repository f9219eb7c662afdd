#include "GalleryWalk.h"
#include "ui/settings/BrandMark.h"

#include <QAbstractAnimation>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <algorithm>

bool settleMotion(QWidget& window) {
    // Every animation that ends by itself goes to its last frame at once (all our motion runs
    // through Qt's animations, made to be stepped so); one that ends may start the next, so
    // this goes on until none runs. Those that run for as long as they are shown (a spinner,
    // the bouncing arrow) stay where they are.
    const auto finishRunning = [&window] {
        QList<QPointer<QAbstractAnimation>> running;
        for (QAbstractAnimation* animation : window.findChildren<QAbstractAnimation*>()) {
            if (animation->group() == nullptr &&
                animation->state() == QAbstractAnimation::Running &&
                animation->totalDuration() >= 0) {
                running.append(animation);
            }
        }
        for (const QPointer<QAbstractAnimation>& animation : running) {
            if (animation && animation->state() == QAbstractAnimation::Running) {
                animation->setCurrentTime(animation->totalDuration());
            }
        }
        return !running.isEmpty();
    };
    // The brand mark starts to fill a moment after it comes on screen, on a plain timer.
    const auto marksWaiting = [&window] {
        const QList<BrandMark*> marks = window.findChildren<BrandMark*>();
        return std::any_of(marks.begin(), marks.end(), [](const BrandMark* mark) {
            return mark->isVisible() && mark->fill() != 1;
        });
    };
    return QTest::qWaitFor([&] { return !finishRunning() && !marksWaiting(); }, 10000);
}
