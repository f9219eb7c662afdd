#pragma once

#include <functional>

class QObject;
class QVariantAnimation;

// The welcome window's spring (response 0.5 s, damping 0.85): the step change, the dots and
// the session rings move on it.
namespace WelcomeMotion {

constexpr double kResponse = 0.5;
constexpr double kDamping = 0.85;

// Runs `step` with the spring's progress (0 … 1, overshooting a little) until it settles;
// the animation belongs to `parent` and is deleted when done.
QVariantAnimation* animate(QObject* parent, std::function<void(double)> step);

}  // namespace WelcomeMotion
