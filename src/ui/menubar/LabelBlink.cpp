/*
 * Moves an unstarted animation along a repeating clock and turns the changes of its value into
 * redraw signals. The timer's existence is the active state: each tick sets the animation's time,
 * and the valueChanged handler stores the opacity and emits frame.
 */
#include "ui/menubar/LabelBlink.h"

#include "ui/kit/Motion.h"

#include <cmath>

namespace {

// One ease-in-out each way: the key values run linearly in this curve's output, so each half
// eases in and out on its own.
qreal eachHalfEased(qreal progress) {
    static const QEasingCurve curve = Motion::easeInOut();
    // At progress 0.25 the curve is read at 0.5 and the result halved; a curve symmetric about its
    // middle gives 0.25, hence an opacity of 0.625.
    if (progress < 0.5) {
        return 0.5 * curve.valueForProgress(progress * 2);
    }
    return 0.5 + 0.5 * curve.valueForProgress(progress * 2 - 1);
}

}  // namespace

LabelBlink::LabelBlink(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {
    animation_.setDuration(2 * kHalfMs);
    animation_.setStartValue(1.0);
    animation_.setKeyValueAt(0.5, 0.25);
    animation_.setEndValue(1.0);
    QEasingCurve curve;
    curve.setCustomType(&eachHalfEased);
    animation_.setEasingCurve(curve);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double opacity = value.toDouble();
        if (std::abs(opacity - opacity_) < 0.005) {
            return;
        }
        opacity_ = opacity;
        if (active()) {
            emit frame();
        }
    });
}

void LabelBlink::setActive(bool active) {
    if (active == this->active()) {
        return;
    }
    // Reset before the rewind, so that time 0 yields a value equal to opacity_, which the handler
    // ignores.
    opacity_ = 1;
    if (active) {
        step_ = 0;
        animation_.setCurrentTime(0);
        frames_ = clock_.repeat(kFrameMs / 1000.0, this, [this] {
            step_ = (step_ + 1) % kSteps;
            animation_.setCurrentTime(step_ * kFrameMs);
        });
    } else {
        frames_.reset();
    }
}
