#include "app/ClosingClick.h"

#include "platform/Clock.h"
#include "platform/linux/X11PressWatch.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cstdlib>

ClosingClick::ClosingClick(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), watch_(X11PressWatch::attach()) {
    if (watch_) {
        connect(watch_.get(), &X11PressWatch::pressed, this, &ClosingClick::pressed);
    }
}

ClosingClick::~ClosingClick() = default;

void ClosingClick::panelClosed(std::optional<QPoint> press) {
    forget();
    closedAt_ = clock_.now();
    if (press && watch_) {
        press_ = press;
        // From the closing press on, which the watch does not tell again.
        watch_->start();
    }
}

void ClosingClick::panelOpened() {
    forget();
}

bool ClosingClick::claim() {
    const bool claimed =
        press_ || (closedAt_ && closedAt_->msecsTo(clock_.now()) < kUnknownPressSeconds * 1000);
    forget();
    return claimed;
}

void ClosingClick::pressed(QPoint where) {
    if (!press_ || !closedAt_) {
        return;
    }
    // A press that the host counts with the closing one as a double click is still its click:
    // GNOME activates the item on that second press.
    const QStyleHints* hints = QGuiApplication::styleHints();
    const QPoint moved = where - *press_;
    const bool doubleClick =
        closedAt_->msecsTo(clock_.now()) <= hints->mouseDoubleClickInterval() &&
        std::max(std::abs(moved.x()), std::abs(moved.y())) <= hints->mouseDoubleClickDistance();
    if (!doubleClick) {
        forget();
    }
}

void ClosingClick::forget() {
    closedAt_.reset();
    press_.reset();
    if (watch_) {
        watch_->stop();
    }
}
