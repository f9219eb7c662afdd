#pragma once

#include "ui/menubar/ScrollGesture.h"

#include <QObject>

#include <functional>

class Clock;

// Tray hosts pass on scrolling as bare steps, without the phases of a gesture, and in units of
// their own (120 per wheel notch for some, 1 for others). This groups the steps into gestures:
// the first step after a quiet spell begins one, later steps continue it, and 0.35 s without a
// step ends it. Only the direction of a step counts.
class ScrollBurst {
public:
    ScrollBurst(Clock& clock, QObject* context, std::function<void(const ScrollEvent&)> deliver);

    void step(int delta, Qt::Orientation orientation);

    static constexpr double kQuietSeconds = 0.35;
    // The delta a step becomes: well past the decision's minimum.
    static constexpr double kStepDelta = 10;

private:
    Clock& clock_;
    QObject* context_;
    std::function<void(const ScrollEvent&)> deliver_;
    bool inGesture_ = false;
    quint64 generation_ = 0;
};
