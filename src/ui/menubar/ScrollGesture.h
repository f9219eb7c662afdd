#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <optional>

class Clock;
class UsageStore;

// One scroll event as the status item's scroll handling sees it.
struct ScrollEvent {
    // Bits of `phase` and `momentumPhase`.
    enum Phase : quint32 {
        none = 0,
        began = 1,
        stationary = 2,
        changed = 4,
        ended = 8,
        cancelled = 16,
        mayBegin = 32,
    };
    quint32 phase = none;
    // Set while inertial scrolling runs on after the fingers have left.
    quint32 momentumPhase = none;
    double deltaY = 0;  // positive is up, unless inverted
    bool invertedFromDevice = false;
};

// Where the pointer was when the event came.
enum class ScrollTarget { noItem, outsideItem, overItem };

// Scrolling over the status item switches the tool the one-tool style shows, or, in the other
// styles, between the session and the weekly numbers. A gesture takes at most one action: a
// trackpad swipe acts on its first step and is spent until it ends; an event without phases (a
// wheel) acts and re-arms 0.35 s later.
class ScrollGesture {
public:
    enum class Action { none, previousTool, nextTool, showWeek, showSession };

    ScrollGesture(UsageStore& store, Clock& clock, QObject* context);

    // An event sent to this application: a gesture that ends or is cancelled re-arms at once,
    // then the event is handled.
    Action local(const ScrollEvent& event, ScrollTarget target);
    // The decision itself; returns what it did.
    Action handle(const ScrollEvent& event, ScrollTarget target);

    bool swipeHandled() const { return swipeHandled_; }

    // Whether the pointer is over the item on screen, counting 2 points around it; noItem when
    // the item has no place on screen.
    static ScrollTarget target(const std::optional<QRectF>& itemOnScreen, const QPointF& mouse);

    static constexpr double kMinimumDelta = 1.5;
    static constexpr double kWheelRearmSeconds = 0.35;

private:
    UsageStore& store_;
    Clock& clock_;
    QObject* context_;
    bool swipeHandled_ = false;
};
