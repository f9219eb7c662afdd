#include "ui/kit/Motion.h"

#include <QPointF>
#include <QVariantAnimation>

#include <array>
#include <cmath>
#include <mutex>

namespace Motion {

namespace {

QEasingCurve bezier(double x1, double y1, double x2, double y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

struct SpringParameters {
    double response = 0;
    double damping = 0;
    double seconds = 0;  // the settle time the progress is spread over
};

// QEasingCurve takes a plain function for a custom curve, with no room for parameters, so each
// distinct spring gets one of a few slots whose function reads its own parameters.
constexpr int kSlots = 8;
std::array<SpringParameters, kSlots> springs;
int usedSlots = 0;
std::mutex slotsLock;

template <int N>
qreal springSlot(qreal progress) {
    if (progress >= 1) {
        return 1;
    }
    const SpringParameters& s = springs[N];
    return springPosition(s.response, s.damping, progress * s.seconds);
}

template <int... N>
constexpr std::array<QEasingCurve::EasingFunction, kSlots> slotFunctions(
    std::integer_sequence<int, N...>) {
    return {&springSlot<N>...};
}

const auto kSlotFunctions = slotFunctions(std::make_integer_sequence<int, kSlots>());

}  // namespace

QEasingCurve easeInOut() {
    return bezier(0.42, 0, 0.58, 1);
}

QEasingCurve easeOut() {
    return bezier(0, 0, 0.58, 1);
}

QEasingCurve defaultCurve() {
    return easeInOut();
}

double springPosition(double response, double damping, double t) {
    if (!(response > 0) || !(t > 0)) {
        return t > 0 ? 1 : 0;
    }
    const double zeta = std::clamp(damping, 0.01, 10.0);
    const double w0 = 2 * M_PI / response;
    if (zeta >= 1) {
        // Critically damped or slower: no overshoot.
        if (zeta == 1) {
            return 1 - (1 + w0 * t) * std::exp(-w0 * t);
        }
        const double root = std::sqrt(zeta * zeta - 1);
        const double r1 = -w0 * (zeta - root);
        const double r2 = -w0 * (zeta + root);
        return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
    }
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * w0 * t) * (std::cos(wd * t) + (zeta * w0 / wd) * std::sin(wd * t));
}

int springMs(double response, double damping) {
    if (!(response > 0)) {
        return 0;
    }
    // Steps of a millisecond until the spring stays within 0.1 % for the rest of a period.
    const double period = response;
    double settled = 0;
    for (double t = 0; t < 30; t += 0.001) {
        if (std::abs(1 - springPosition(response, damping, t)) > 0.001) {
            settled = t + 0.001;
        } else if (t - settled > period) {
            break;
        }
    }
    return std::max(1, int(std::lround(settled * 1000)));
}

QEasingCurve spring(double response, double damping) {
    const double seconds = springMs(response, damping) / 1000.0;
    std::lock_guard<std::mutex> hold(slotsLock);
    int slot = -1;
    for (int i = 0; i < usedSlots; ++i) {
        if (springs[i].response == response && springs[i].damping == damping) {
            slot = i;
        }
    }
    if (slot < 0) {
        // A program uses a handful of springs; past the springs the last one is reused.
        slot = std::min(usedSlots, kSlots - 1);
        usedSlots = std::min(usedSlots + 1, kSlots);
        springs[slot] = {response, damping, seconds};
    }
    QEasingCurve curve;
    curve.setCustomType(kSlotFunctions[slot]);
    return curve;
}

QVariantAnimation* animation(QObject* parent, double from, double to, int ms,
                             const QEasingCurve& curve) {
    auto* animation = new QVariantAnimation(parent);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(ms);
    animation->setEasingCurve(curve);
    return animation;
}

}  // namespace Motion
