#pragma once

#include <QEasingCurve>

class QObject;
class QVariantAnimation;

// The curves and durations of the panel's animations. Everything animates through
// QVariantAnimation, so tests can step a running animation with setCurrentTime.
namespace Motion {

// Cubic Bézier (0.42, 0, 0.58, 1) and (0, 0, 0.58, 1).
QEasingCurve easeInOut();
QEasingCurve easeOut();

// The default animation: ease-in-out over 0.35 s.
constexpr int kDefaultMs = 350;
QEasingCurve defaultCurve();

// A spring that starts at rest and settles on its target: `response` is the period of the
// undamped oscillation in seconds, `damping` the damping fraction (1: no overshoot; below 1 it
// overshoots and rings). The curve maps the animation's progress to the spring's position
// (0 → 0, 1 → exactly 1); run it over `springMs(response, damping)`.
QEasingCurve spring(double response, double damping);
// How long the spring takes to come within 0.1 % of its target, in milliseconds.
int springMs(double response, double damping);
// The spring's position after `seconds` (for tests and for the curve above).
double springPosition(double response, double damping, double seconds);

// A stopped animation of `parent` from `from` to `to` (doubles) over `ms` with `curve`.
QVariantAnimation* animation(QObject* parent, double from, double to, int ms,
                             const QEasingCurve& curve);

}  // namespace Motion
