/*
 * Connects the store to a RefreshSchedule, which decides when to refresh and when to look for
 * limits that have reset. Its signals come back as refresh and markResetReports, and the latter
 * can ask the schedule for another refresh. startSchedule creates schedule_, so it must run before
 * the other methods.
 */
#include "store/UsageStore.h"

#include "store/RefreshSchedule.h"
#include "store/SavedNumbers.h"

#include <cmath>

namespace {

bool samePercent(double a, double b) {
    // Two unreadable percents are the same reading; plain == would call them a change on every
    // tick and refresh every 15 seconds.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Compares by position, so the same bars in another order count as a change.
bool sameBars(const QList<LimitBar>& a, const QList<LimitBar>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        const LimitBar& x = a[i];
        const LimitBar& y = b[i];
        if (x.id != y.id || x.label != y.label || !samePercent(x.percent, y.percent) ||
            x.resetsAt != y.resetsAt || x.wasReset != y.wasReset) {
            return false;
        }
    }
    return true;
}

}  // namespace

void UsageStore::startSchedule() {
    schedule_ = std::make_unique<RefreshSchedule>(env_.clock, services_.power, refreshSpeed_);
    connect(schedule_.get(), &RefreshSchedule::refreshWanted, this, [this] { refresh(); });
    connect(schedule_.get(), &RefreshSchedule::resetWatchTick, this,
            [this] { markResetReports(); });
}

void UsageStore::scheduleTimer() {
    schedule_->reschedule();
}

std::optional<double> UsageStore::timerInterval() const {
    return schedule_->timerInterval();
}

void UsageStore::refreshIfStale() {
    schedule_->refreshIfStale(lastChecked_);
}

void UsageStore::markResetReports() {
    const QDateTime now = env_.clock.now();
    bool changedAny = false;
    for (ProviderReport& report : reports_) {
        // Marks a copy and keeps it only if it differs, so a tick that changes nothing neither
        // notifies nor asks for a refresh.
        QList<LimitBar> marked = SavedNumbers::markResetBars(report.limits, now);
        if (!sameBars(marked, report.limits)) {
            report.limits = std::move(marked);
            changedAny = true;
        }
    }
    // Done once after the loop: several changed reports give one notification and one request.
    if (changedAny) {
        notify();
        schedule_->requestRefresh();
    }
}
