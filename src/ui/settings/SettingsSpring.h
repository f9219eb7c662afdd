#pragma once

#include <QEasingCurve>

#include <functional>

class QObject;
class QVariantAnimation;

// The settings window's one spring: response 0.2 s, damping 0.85, from the kit's spring curve.
// Tool tiles, tool cards and the switches move along it.
namespace SettingsSpring {

constexpr double kResponse = 0.2;
constexpr double kDamping = 0.85;

QEasingCurve curve();
int durationMs();

// Starts an animation of `parent` from `from` to `to` along the spring, calling `step` with each
// value (the last call has exactly `to`). A running animation of the same parent started here
// under the same `name` is stopped first, so a quick second change continues from where the
// first one stands. Returns the running animation (owned by `parent`).
QVariantAnimation* animate(QObject* parent, const char* name, double from, double to,
                           std::function<void(double)> step);

}  // namespace SettingsSpring
