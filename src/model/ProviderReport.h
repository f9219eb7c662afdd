#pragma once

#include "model/LimitBar.h"
#include "model/UsageSummary.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class UsageProvider;

// One tool's report as the store publishes it.
struct ProviderReport {
    QString id;
    QString name;
    bool available = true;      // the tool keeps local logs (its provider returned a list)
    bool tokensLoaded = false;  // the totals below have been counted
    UsageSummary session;       // the live five-hour block; empty when none is live
    std::optional<QDateTime> sessionStart;
    UsageSummary today;
    UsageSummary week;
    QList<QPair<QString, qint64>> byModel;  // seven-day tokens per model, largest first
    QList<LimitBar> limits;
    std::optional<QString> limitsError;

    // The bar the session numbers come from: the first "five_hour" or "primary" bar, else the
    // first bar; nothing without bars.
    std::optional<LimitBar> sessionBar() const;

    // The token part of a report from the provider's logs of the last seven days, with
    // five-hour blocks anchored at the local clock hour of the call that opens them.
    static ProviderReport fromEntries(UsageProvider& provider, const QDateTime& now);
};
