/*
 * Turns a plain callback into a running spring animation that reports each value from 0 to 1 and
 * cleans up after itself.
 */
#include "ui/onboarding/WelcomeMotion.h"

#include "ui/kit/Motion.h"

#include <QVariantAnimation>

namespace WelcomeMotion {

QVariantAnimation* animate(QObject* parent, std::function<void(double)> step) {
    auto* animation = Motion::animation(parent, 0, 1, Motion::springMs(kResponse, kDamping),
                                        Motion::spring(kResponse, kDamping));
    QObject::connect(animation, &QVariantAnimation::valueChanged, parent,
                     [step = std::move(step)](const QVariant& v) { step(v.toDouble()); });
    // The returned pointer dangles once the animation stops, so callers must not use it later.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

}  // namespace WelcomeMotion
