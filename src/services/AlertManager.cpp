/*
 * Compares each refresh's limit bars with the numbers kept from the one before and posts
 * notifications for crossed levels and new windows. evaluate loads the stored map, settles for
 * each bar first whether its window changed and then which level it has reached, writes the map
 * back once, and last rebuilds the reset-soon timers. The window must be settled first, because a
 * new one clears the recorded level that the next step compares against.
 */
#include "services/AlertManager.h"

#include "model/ResetText.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Notifier.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QString kWindow = QStringLiteral("|window");
const QString kLevel = QStringLiteral("|level");
const QString kPercent = QStringLiteral("|pct");

// A window whose reset time moves later by this much or less is still the same window.
constexpr double kSameWindowSeconds = 600;
constexpr double kResetSoonLead = 1800;
constexpr double kResetSoonMinimumDelay = 5;

double epochSeconds(const QDateTime& date) {
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
}

// A percent as the texts show it: whole, halves away from zero.
QString wholeText(double percent) {
    if (const auto whole = LimitBar::wholePercent(percent)) {
        return QString::number(*whole);
    }
    return QString::number(std::round(percent), 'f', 0);
}

// A level as the title shows it: the fraction dropped.
QString levelText(double level) {
    // The zero-decimal format alone would round; with trunc a level of 89.9 reads 89, not 90.
    return QString::number(std::trunc(level), 'f', 0);
}

bool isSessionBar(const LimitBar& bar) {
    return bar.id == QLatin1String("five_hour") || bar.id == QLatin1String("primary");
}

}  // namespace

AlertManager::AlertManager(Defaults& defaults, Clock& clock, Notifier& notifier, QObject* parent)
    : QObject(parent), defaults_(defaults), clock_(clock), notifier_(notifier) {}

// Destroying resetSoon_ drops every context and so cancels the waiting timers, whose callbacks
// hold a bare this.
AlertManager::~AlertManager() = default;

void AlertManager::registerDefaults() {
    // Our settings suite has no separate registration layer, so a default is a value written
    // once, only where the user has not chosen anything.
    const QStringList keys{QStringLiteral("alertAt80"), QStringLiteral("alertAt90"),
                           QStringLiteral("alertOnReset"), QStringLiteral("alertResetSoon"),
                           QStringLiteral("alertSound")};
    for (const QString& key : keys) {
        // Looks at the raw value, so a stored false, or a value of another type, counts as present
        // and stays.
        if (!defaults_.raw(key)) {
            defaults_.setBoolean(key, true);
        }
    }
}

void AlertManager::applyAuthorization(bool granted) {
    if (denied_ == !granted) {
        return;
    }
    denied_ = !granted;
    emit permissionDeniedChanged(denied_);
}

void AlertManager::requestAuthorization() {
    askNotifier();
}

// The manager may be destroyed while the answer is awaited, so after co_await it is reached only
// through the guarded pointer.
QCoro::Task<> AlertManager::askNotifier() {
    QPointer<AlertManager> self(this);
    const bool available = co_await notifier_.available();
    if (self) {
        self->applyAuthorization(available);
    }
}

bool AlertManager::enabled(const QString& key) const {
    return defaults_.boolean(key).value_or(true);
}

double AlertManager::level(const QString& key, double fallback) const {
    const double value = defaults_.number(key).value_or(0);
    // An infinite level could never be reached, so it falls back just as an unset, zero or
    // negative one does.
    return std::isfinite(value) && value > 0 ? value : fallback;
}

// Reads all or nothing: one value that is not a number discards the whole map, and evaluate then
// treats every bar as seen for the first time.
QMap<QString, double> AlertManager::loadState() const {
    QMap<QString, double> state;
    const auto raw = defaults_.raw(kStateKey);
    if (!raw || !raw->isObject()) {
        return state;
    }
    const QJsonObject object = raw->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isDouble()) {
            return {};
        }
        state.insert(it.key(), it.value().toDouble());
    }
    return state;
}

void AlertManager::evaluate(const QList<ProviderReport>& reports) {
    QMap<QString, double> state = loadState();
    const double warn = level(QStringLiteral("alertWarnLevel"), kDefaultWarnLevel);
    const double critical = level(QStringLiteral("alertCriticalLevel"), kDefaultCriticalLevel);
    const QDateTime now = clock_.now();

    for (const ProviderReport& report : reports) {
        for (const LimitBar& bar : report.limits) {
            // JSON has no form for such a number: storing it would make the whole state
            // unreadable and every tool's levels would be announced again.
            if (!std::isfinite(bar.percent)) {
                continue;
            }
            const QString base = report.id + QLatin1Char('|') + bar.id;
            const double window = bar.resetsAt ? epochSeconds(*bar.resetsAt) : 0;
            // A bar without stored values is compared with itself, so its first evaluation cannot
            // look like a reset.
            const double previousWindow = state.value(base + kWindow, window);
            const double previousPercent = state.value(base + kPercent, bar.percent);

            // With 10000 stored, 10600 is still the same window and 10601 is a new one. A reset
            // time that vanishes gives 0, which is never later, so the recorded level stays.
            if (window > previousWindow + kSameWindowSeconds) {
                // Going from 85 to 3 percent is announced, from 40 to 3 is not. The recorded level
                // is cleared below in either case, so the new window can alert again.
                if (enabled(QStringLiteral("alertOnReset")) && previousPercent >= 50 &&
                    previousPercent > bar.percent) {
                    post(report.name + QLatin1Char(' ') + bar.label.toLower() +
                             QStringLiteral(" reset"),
                         QStringLiteral("You're back to ") + wholeText(bar.percent) +
                             QStringLiteral("%. Full limit available."));
                }
                state.insert(base + kLevel, 0);
            }

            // Critical is tested first, so a jump from 70 to 92 with levels 80 and 90 gives only
            // the critical notice.
            const double target =
                bar.percent >= critical ? critical : (bar.percent >= warn ? warn : 0);
            // The record holds the level's own value and does not fall within a window: going 85,
            // 78, 85 announces 80 once. If the user raises the warning level from 80 to 85 in that
            // window, reaching 85 is announced as a new level.
            if (target > state.value(base + kLevel, 0)) {
                const bool isCritical = target == critical;
                if (enabled(isCritical ? QStringLiteral("alertAt90")
                                       : QStringLiteral("alertAt80"))) {
                    QString body = QStringLiteral("You've used ") + wholeText(bar.percent) +
                                   QStringLiteral("% of your ") + report.name + QLatin1Char(' ') +
                                   bar.label.toLower() + QLatin1Char('.');
                    if (bar.resetsAt) {
                        body += QLatin1Char(' ') + resetText(*bar.resetsAt, now) + QLatin1Char('.');
                    }
                    post(isCritical ? report.name + QStringLiteral(" almost at limit")
                                    : report.name + QStringLiteral(" at ") + levelText(target) +
                                          QLatin1Char('%'),
                         body);
                }
                state.insert(base + kLevel, target);
            }

            state.insert(base + kWindow, window);
            state.insert(base + kPercent, bar.percent);
        }
    }

    QJsonObject stored;
    for (auto it = state.cbegin(); it != state.cend(); ++it) {
        stored.insert(it.key(), it.value());
    }
    // The map still holds the entries of bars that were not in these reports, so a tool missing
    // from one refresh keeps its levels.
    defaults_.setRaw(kStateKey, stored);

    scheduleResetSoon(reports);
}

void AlertManager::post(const QString& title, const QString& body) {
    notifier_.post({title, body, enabled(QStringLiteral("alertSound"))});
}

void AlertManager::scheduleResetSoon(const QList<ProviderReport>& reports) {
    const QDateTime now = clock_.now();
    for (const ProviderReport& report : reports) {
        const QString identifier = kResetSoonPrefix + report.id;
        // Dropping the old context cancels its timer. This comes before the checks below, so a
        // notice whose switch went off or whose session no longer qualifies is removed, not just
        // left unrenewed.
        resetSoon_.erase(identifier);
        if (!enabled(QStringLiteral("alertResetSoon"))) {
            continue;
        }
        const auto session =
            std::find_if(report.limits.cbegin(), report.limits.cend(), isSessionBar);
        if (session == report.limits.cend() || !session->resetsAt ||
            !std::isfinite(session->percent) || session->percent <= 0) {
            continue;
        }
        const QDateTime resetsAt = *session->resetsAt;
        // A reset two hours away gives 7200 - 1800 = 5400 seconds. One 1805 seconds away or nearer
        // gives 5 or less and is skipped, since the title's thirty minutes would no longer be
        // ahead.
        const double delay = static_cast<double>(now.msecsTo(resetsAt)) / 1000.0 - kResetSoonLead;
        if (delay <= kResetSoonMinimumDelay) {
            continue;
        }
        const QString title = report.name + QStringLiteral(" resets in 30 minutes");
        const QString body = QStringLiteral("You're at ") + wholeText(session->percent) +
                             QStringLiteral("% — fresh limit at ") + shortTime(resetsAt) +
                             QLatin1Char('.');
        // Fixed now, like the title and body: a changed sound setting reaches a waiting notice
        // only when the next evaluation replaces it.
        const bool sound = enabled(QStringLiteral("alertSound"));
        auto context = std::make_unique<QObject>();
        clock_.callAfter(delay, context.get(), [this, identifier, resetsAt, title, body, sound] {
            // A timer that waited through a sleep may fire after the reset it announces.
            if (clock_.now() < resetsAt) {
                notifier_.post({title, body, sound});
            }
            // This runs inside the context's own timer: let it go once the timer is done.
            if (const auto it = resetSoon_.find(identifier); it != resetSoon_.end()) {
                it->second.release()->deleteLater();
                resetSoon_.erase(it);
            }
        });
        resetSoon_[identifier] = std::move(context);
    }
}

QStringList AlertManager::pendingResetSoon() const {
    QStringList identifiers;
    for (const auto& [identifier, context] : resetSoon_) {
        identifiers.append(identifier);
    }
    return identifiers;
}
