#include "store/RefreshSchedule.h"

#include "platform/DateCoding.h"
#include "platform/PowerMonitor.h"

#include <QLoggingCategory>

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

}  // namespace

RefreshSchedule::RefreshSchedule(Clock& clock, PowerMonitor& power, RefreshSpeed speed)
    : clock_(clock), power_(power), speed_(speed) {
    resetWatch_ = clock_.repeat(kResetWatchPeriod, this, [this] { emit resetWatchTick(); });
    reschedule();

    qCDebug(lcSchedule) << "timers run without an inhibitor:" << kActivityReason;
    // Connections made with `this` as context end with the schedule, so a late signal finds
    // nothing to call.
    connect(&power_, &PowerMonitor::willSleep, this, [this] {
        asleep_ = true;
        if (timer_) {
            timer_->stop();
            timer_.reset();
        }
    });
    connect(&power_, &PowerMonitor::didWake, this, [this] {
        asleep_ = false;
        reschedule();
        clock_.callAfter(kWakeDelay, this, [this] { requestRefresh(); });
    });
    connect(&power_, &PowerMonitor::powerStateChanged, this, [this] { reschedule(); });
}

RefreshSchedule::~RefreshSchedule() = default;

void RefreshSchedule::setSpeed(RefreshSpeed speed) {
    speed_ = speed;
    reschedule();
}

void RefreshSchedule::reschedule() {
    if (timer_) {
        timer_->stop();
        timer_.reset();
    }
    if (asleep_) {
        return;
    }
    const double interval =
        power_.lowPowerMode() ? kLowPowerInterval : double(SettingsEnums::seconds(speed_));
    timer_ = clock_.repeat(interval, this, [this] { requestRefresh(); });
}

std::optional<double> RefreshSchedule::timerInterval() const {
    if (!timer_) {
        return std::nullopt;
    }
    return timer_->interval();
}

void RefreshSchedule::refreshIfStale(const std::optional<QDateTime>& lastChecked) {
    if (power_.lowPowerMode()) {
        return;
    }
    if (speed_ == RefreshSpeed::saver) {
        return;
    }
    if (speed_ == RefreshSpeed::balanced && lastChecked &&
        DateCoding::secondsBetween(*lastChecked, clock_.now()) < kStaleAfter) {
        return;
    }
    requestRefresh();
}

void RefreshSchedule::requestRefresh() {
    ++scheduledRefreshes_;
    emit refreshWanted();
}
