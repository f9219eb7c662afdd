/*
 * Decides what a scroll event over the status item does and applies it to the store. handle()
 * filters out events that may not act, marks the swipe as spent, then changes the focused tool or
 * the shown numbers; local() first re-arms on the end of a gesture.
 */
#include "ui/menubar/ScrollGesture.h"

#include "platform/Clock.h"
#include "store/UsageStore.h"

#include <QPointer>

#include <cmath>

ScrollGesture::ScrollGesture(UsageStore& store, Clock& clock, QObject* context)
    : store_(store), clock_(clock), context_(context) {}

ScrollTarget ScrollGesture::target(const std::optional<QRectF>& itemOnScreen,
                                   const QPointF& mouse) {
    if (!itemOnScreen) {
        return ScrollTarget::noItem;
    }
    const QRectF hitArea = itemOnScreen->adjusted(-2, -2, 2, 2);
    return hitArea.contains(mouse) ? ScrollTarget::overItem : ScrollTarget::outsideItem;
}

ScrollGesture::Action ScrollGesture::local(const ScrollEvent& event, ScrollTarget target) {
    if (event.phase & (ScrollEvent::ended | ScrollEvent::cancelled)) {
        swipeHandled_ = false;
    }
    return handle(event, target);
}

ScrollGesture::Action ScrollGesture::handle(const ScrollEvent& event, ScrollTarget target) {
    if (event.momentumPhase != ScrollEvent::none) {
        return Action::none;
    }
    // Written as a negation so that NaN is rejected too. A step this small does not spend the
    // swipe: 1.0 followed by 3.0 acts on the second.
    if (!(std::abs(event.deltaY) > kMinimumDelta)) {
        return Action::none;
    }
    if (target != ScrollTarget::overItem) {
        return Action::none;
    }
    const bool hasPhase = event.phase != ScrollEvent::none;
    if (hasPhase && !(event.phase & (ScrollEvent::began | ScrollEvent::changed))) {
        return Action::none;
    }
    if ((event.phase & ScrollEvent::changed) && swipeHandled_) {
        return Action::none;
    }
    swipeHandled_ = true;
    if (!hasPhase) {
        // An event without phases has no end to re-arm on, so the clock does it.
        clock_.callAfter(kWheelRearmSeconds, context_, [this] { swipeHandled_ = false; });
    }
    const double d = event.invertedFromDevice ? -event.deltaY : event.deltaY;

    if (store_.menuBarStyle() == MenuBarStyle::oneTool) {
        const bool previous = d > 0;
        store_.cycleFocus(previous ? -1 : +1);
        return previous ? Action::previousTool : Action::nextTool;
    }
    const bool week = d > 0;
    // Already showing the wanted numbers counts as no action, yet the swipe stays spent.
    if (store_.menuShowsWeek() == week) {
        return Action::none;
    }
    store_.setMenuShowsWeek(week);  // also stores "menuShowsWeek"
    return week ? Action::showWeek : Action::showSession;
}
