#include "store/UsageStore.h"

#include "platform/DateCoding.h"
#include "platform/PowerMonitor.h"

#include <QLoggingCategory>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcSchedule, "meterwick.schedule")

constexpr double kLowPowerInterval = 900;
constexpr double kResetWatchPeriod = 15;
constexpr double kWakeDelay = 5;
constexpr double kStaleAfter = 60;

// Why the timers must fire on time. Linux has no activity assertion that keeps timers punctual
// while still letting the machine sleep when idle (every logind inhibitor blocks sleep or idle),
// so none is taken; the text stays for the log and for a platform that has one.
const char* const kActivityReason = "Check AI usage on schedule";

bool samePercent(double a, double b) {
    // Two unreadable percents are the same reading; plain == would call them a change on every
    // tick and refresh every 15 seconds.
    return a == b || (std::isnan(a) && std::isnan(b));
}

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

void UsageStore::requestScheduledRefresh() {
    ++scheduledRefreshes_;
    refresh();
}

void UsageStore::scheduleTimer() {
    if (timer_) {
        timer_->stop();
        timer_.reset();
    }
    if (!resetWatch_) {
        resetWatch_ = env_.clock.repeat(kResetWatchPeriod, this, [this] { resetWatchTick(); });
    }
    if (asleep_) {
        return;
    }
    const double interval = services_.power.lowPowerMode()
                                ? kLowPowerInterval
                                : double(SettingsEnums::seconds(refreshSpeed_));
    timer_ = env_.clock.repeat(interval, this, [this] { requestScheduledRefresh(); });
}

std::optional<double> UsageStore::timerInterval() const {
    if (!timer_) {
        return std::nullopt;
    }
    return timer_->interval();
}

void UsageStore::resetWatchTick() {
    const QDateTime now = env_.clock.now();
    bool changedAny = false;
    for (ProviderReport& report : reports_) {
        QList<LimitBar> marked = markResetBars(report.limits, now);
        if (!sameBars(marked, report.limits)) {
            report.limits = std::move(marked);
            changedAny = true;
        }
    }
    if (changedAny) {
        notify();
        requestScheduledRefresh();
    }
}

void UsageStore::refreshIfStale() {
    if (services_.power.lowPowerMode()) {
        return;
    }
    if (refreshSpeed_ == RefreshSpeed::saver) {
        return;
    }
    if (refreshSpeed_ == RefreshSpeed::balanced && lastChecked_ &&
        DateCoding::secondsBetween(*lastChecked_, env_.clock.now()) < kStaleAfter) {
        return;
    }
    requestScheduledRefresh();
}

void UsageStore::installObservers() {
    qCDebug(lcSchedule) << "timers run without an inhibitor:" << kActivityReason;
    PowerMonitor& power = services_.power;
    // Connections made with `this` as context end with the store, so a late signal finds
    // nothing to call.
    connect(&power, &PowerMonitor::willSleep, this, [this] {
        asleep_ = true;
        if (timer_) {
            timer_->stop();
            timer_.reset();
        }
    });
    connect(&power, &PowerMonitor::didWake, this, [this] {
        asleep_ = false;
        scheduleTimer();
        env_.clock.callAfter(kWakeDelay, this, [this] { requestScheduledRefresh(); });
    });
    connect(&power, &PowerMonitor::powerStateChanged, this, [this] { scheduleTimer(); });
}
