#pragma once

#include <QObject>
#include <QTimer>
#include <QVariantAnimation>

// The blink of critical rings: opacity 1 → 0.25 → 1, ease-in-out, 0.7 s each way. Every frame
// is a new icon for the tray host to fetch and draw, so the blink moves in eight steps a cycle
// (about six frames a second) at fixed points of the curve: the same few opacities come back
// every cycle, and their pictures can be kept. Inactive it runs no timer at all. Its animation
// is never started: the frame timer steps it with setCurrentTime, and so can tests.
class LabelBlink : public QObject {
    Q_OBJECT
public:
    explicit LabelBlink(QObject* parent = nullptr);

    // Starting begins at full opacity, fading first.
    void setActive(bool active);
    bool active() const { return frames_.isActive(); }
    // The opacity now: 1 while inactive.
    double opacity() const { return active() ? opacity_ : 1.0; }
    QVariantAnimation& animation() { return animation_; }

    static constexpr int kHalfMs = 700;
    static constexpr int kSteps = 8;
    static constexpr int kFrameMs = 2 * kHalfMs / kSteps;

signals:
    // The opacity changed while active.
    void frame();

private:
    QVariantAnimation animation_;
    QTimer frames_;
    int step_ = 0;
    double opacity_ = 1;
};
