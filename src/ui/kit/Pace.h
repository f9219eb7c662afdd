#pragma once

#include "model/LimitBar.h"
#include "store/UsageHistory.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Whether a tool's first limit lasts until its reset at the speed of the recent samples.
struct Pace {
    enum class Kind { runsOut, lastsUntilReset, notEnoughData };
    Kind kind = Kind::notEnoughData;
    QDateTime runsOutAt;  // set for runsOut: when the limit will be used up, before the reset

    friend bool operator==(const Pace&, const Pace&) = default;
};

// The prediction from the samples of the first bar's window (oldest first): too few or too
// close together (two or more spanning over 600 s are needed) is notEnoughData; a rate that
// does not rise lasts; otherwise the share still left at that rate runs out before the reset,
// or lasts. A bar already above 100 % has nothing left and runs out now; a share that is not a
// number predicts nothing.
Pace pace(const LimitBar& firstBar, const QList<UsageSample>& samples, const QDateTime& now);

// "At your current speed, runs out at 3:45 PM", "On pace to last until reset", "Not used yet
// this week" (below 0.5 %) or "Learning your pace…".
QString paceText(const Pace& pace, const LimitBar& firstBar);
