#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QVariantAnimation>

#include <memory>

// The blink of critical rings: opacity 1 → 0.25 → 1, ease-in-out, 0.7 s each way. Every frame
// is a new icon that the tray host fetches and draws, which costs the desktop more than it costs
// us, so the blink moves in four steps a cycle (about three frames a second) at fixed points of
// the curve: full, half-way, a quarter, half-way. The steps between them at the curve's slow
// ends would change the opacity by less than a tenth, which the eye can't tell in a tray icon.
// The same few opacities come back every cycle, and their pictures can be kept. Inactive it
// waits on no timer at all. Its animation is never started: the frames step it on the clock
// with setCurrentTime, and so can tests.
class LabelBlink : public QObject {
    Q_OBJECT
public:
    explicit LabelBlink(Clock& clock, QObject* parent = nullptr);

    // Starting begins at full opacity, fading first.
    void setActive(bool active);
    bool active() const { return frames_ != nullptr; }
    // The opacity now: 1 while inactive.
    double opacity() const { return active() ? opacity_ : 1.0; }
    QVariantAnimation& animation() { return animation_; }

    static constexpr int kHalfMs = 700;
    static constexpr int kSteps = 4;
    static constexpr int kFrameMs = 2 * kHalfMs / kSteps;

signals:
    // The opacity changed while active.
    void frame();

private:
    Clock& clock_;
    QVariantAnimation animation_;
    std::unique_ptr<Clock::Repeating> frames_;
    int step_ = 0;
    double opacity_ = 1;
};
