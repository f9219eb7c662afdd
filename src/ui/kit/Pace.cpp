#include "ui/kit/Pace.h"

#include "model/ResetText.h"

#include <cmath>

Pace pace(const LimitBar& firstBar, const QList<UsageSample>& samples, const QDateTime& now) {
    if (samples.size() < 2) {
        return {};
    }
    const UsageSample& first = samples.constFirst();
    const UsageSample& last = samples.constLast();
    const double span = first.t.msecsTo(last.t) / 1000.0;
    if (!(span > 600)) {
        return {};
    }
    const double rate = (last.pct - first.pct) / span;
    if (!(rate > 0)) {
        return {Pace::Kind::lastsUntilReset, {}};
    }
    if (!firstBar.resetsAt) {
        return {Pace::Kind::lastsUntilReset, {}};
    }
    if (!std::isfinite(firstBar.percent)) {
        return {};  // no share left to speak of
    }
    // Above 100 % nothing is left: it has run out already.
    const double left = std::max(0.0, 100 - firstBar.percent);
    const double secondsToRunOut = left / rate;
    const double secondsToReset = now.msecsTo(*firstBar.resetsAt) / 1000.0;
    // Compared as doubles first: with a tiny rate the run-out lies beyond any date a QDateTime
    // can hold, and converting it to whole milliseconds would overflow.
    if (!(secondsToRunOut < secondsToReset)) {
        return {Pace::Kind::lastsUntilReset, {}};
    }
    const QDateTime runsOutAt = now.addMSecs(qint64(std::floor(secondsToRunOut * 1000)));
    if (runsOutAt >= *firstBar.resetsAt) {
        return {Pace::Kind::lastsUntilReset, {}};
    }
    return {Pace::Kind::runsOut, runsOutAt};
}

QString paceText(const Pace& pace, const LimitBar& firstBar) {
    switch (pace.kind) {
        case Pace::Kind::runsOut:
            return QStringLiteral("At your current speed, runs out at ") +
                   shortTime(pace.runsOutAt);
        case Pace::Kind::lastsUntilReset:
            return QStringLiteral("On pace to last until reset");
        case Pace::Kind::notEnoughData:
            break;
    }
    if (firstBar.percent < 0.5) {
        return QStringLiteral("Not used yet this ") + firstBar.window();
    }
    return QStringLiteral("Learning your pace…");
}
