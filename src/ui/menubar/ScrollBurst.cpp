/*
 * Turns bare scroll steps into events with gesture phases. Each step is delivered at once and then
 * schedules a check after the quiet time; the check sends the end only if its step is still the
 * latest.
 */
#include "ui/menubar/ScrollBurst.h"

#include "platform/Clock.h"

ScrollBurst::ScrollBurst(Clock& clock, QObject* context,
                         std::function<void(const ScrollEvent&)> deliver)
    : clock_(clock), context_(context), deliver_(std::move(deliver)) {}

void ScrollBurst::step(int delta, Qt::Orientation orientation) {
    ScrollEvent event;
    event.phase = inGesture_ ? ScrollEvent::changed : ScrollEvent::began;
    if (orientation == Qt::Vertical && delta != 0) {
        event.deltaY = delta > 0 ? kStepDelta : -kStepDelta;
    }
    inGesture_ = true;
    // With steps at 0 and 0.2 s, the check at 0.35 s finds a newer generation and does nothing;
    // the one at 0.55 s ends the gesture.
    const quint64 generation = ++generation_;
    deliver_(event);
    clock_.callAfter(kQuietSeconds, context_, [this, generation] {
        if (generation != generation_) {
            return;  // a later step moved the end of the gesture
        }
        inGesture_ = false;
        ScrollEvent end;
        end.phase = ScrollEvent::ended;
        deliver_(end);
    });
}
