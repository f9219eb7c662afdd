/*
 * Turns usage numbers and times into the panel's short strings and keeps no state; where a span up
 * to the present is needed, the caller passes the current time in. Spans are raised to zero if
 * negative, then cut to whole units, never rounded up. Percentages go through
 * LimitBar::wholePercent, whose empty result becomes a dash, a spoken "unknown" or a part left
 * out; tileAccessibleLabel alone does its own cutting.
 */
#include "ui/panel/PanelTexts.h"

#include "model/ResetText.h"
#include "store/UsageStore.h"
#include "ui/kit/Pace.h"

#include <cmath>

namespace PanelTexts {

namespace {

QString count(qint64 value, const char* one, const char* many) {
    return QString::number(value) + QLatin1Char(' ') + QLatin1String(value == 1 ? one : many);
}

}  // namespace

QString age(qint64 seconds) {
    const qint64 minutes = std::max<qint64>(0, seconds) / 60;
    if (minutes < 60) {
        return count(minutes, "min", "min");
    }
    // At most two units are shown and the smaller is dropped when zero: 100000 seconds are 1666
    // minutes, so 27 hours, which reads "1 day 3 hr" without the 46 minutes left over.
    const qint64 hours = minutes / 60;
    if (hours < 24) {
        const qint64 rest = minutes % 60;
        return count(hours, "hr", "hr") +
               (rest > 0 ? QLatin1Char(' ') + count(rest, "min", "min") : QString());
    }
    const qint64 rest = hours % 24;
    return count(hours / 24, "day", "days") +
           (rest > 0 ? QLatin1Char(' ') + count(rest, "hr", "hr") : QString());
}

QString staleCaption(const QDateTime& updatedAt, const QDateTime& now) {
    return QStringLiteral("Updated ") + age(updatedAt.secsTo(now)) +
           QStringLiteral(" ago — couldn't get newer numbers");
}

QString freshness(bool checking, const std::optional<QDateTime>& lastUpdated) {
    if (checking) {
        // A running check hides the time of the last update, even when there is one.
        return QStringLiteral("Refreshing…");
    }
    if (!lastUpdated) {
        return QStringLiteral("No numbers yet");
    }
    return QStringLiteral("Updated ") + shortTime(*lastUpdated);
}

std::optional<SyncState> syncState(const std::optional<QString>& status) {
    if (!status) {
        return std::nullopt;
    }
    // Only the prefix decides: a status that starts otherwise, even an empty one, counts as a
    // failure, while no status at all gives no state.
    const bool synced = status->startsWith(QLatin1String("Synced"));
    return SyncState{synced, synced ? QStringLiteral("Synced") : QStringLiteral("Sync failed"),
                     *status};
}

QString connectionHelp(bool allConnected) {
    return allConnected ? QStringLiteral("All tools connected")
                        : QStringLiteral("Something needs attention");
}

QString shortCountdown(qint64 seconds) {
    const qint64 s = std::max<qint64>(0, seconds);
    // Taken from what is left after whole hours, so it serves both forms: 7500 seconds leave 300,
    // giving "2h 5m", and 59 seconds give "0m".
    const qint64 minutes = (s % 3600) / 60;
    if (s < 3600) {
        return QString::number(minutes) + QLatin1Char('m');
    }
    return QString::number(s / 3600) + QStringLiteral("h ") + QString::number(minutes) +
           QLatin1Char('m');
}

QString countingPercent(double value) {
    const std::optional<qint64> whole = LimitBar::wholePercent(value);
    return whole ? QString::number(*whole) + QLatin1Char('%') : QStringLiteral("–%");
}

QString tileDetail(const ProviderReport& report, const QDateTime& now) {
    QStringList parts;
    // The weekly share is added only beside at least one other limit, and is left out when it has
    // no whole percent.
    if (report.limits.size() >= 2) {
        const std::optional<double> week = UsageStore::percent(report.limits, ToolMetric::week);
        const std::optional<qint64> whole = week ? LimitBar::wholePercent(*week) : std::nullopt;
        if (whole) {
            parts.append(QStringLiteral("wk ") + QString::number(*whole) + QLatin1Char('%'));
        }
    }
    const std::optional<LimitBar> session = report.sessionBar();
    if (session && session->resetsAt) {
        parts.append(shortCountdown(now.secsTo(*session->resetsAt)));
    }
    return parts.isEmpty() ? report.name : parts.join(QStringLiteral(" · "));
}

QString tileAccessibleLabel(const ProviderReport& report) {
    const std::optional<LimitBar> session = report.sessionBar();
    QString amount;
    if (!session) {
        amount = QStringLiteral("no data");
    } else if (!std::isfinite(session->percent) || std::fabs(session->percent) > 1.0e15) {
        // This must come before the cast below: converting NaN, an infinity or a double beyond
        // qint64's range to an integer is undefined behaviour in C++.
        amount = QStringLiteral("percent unknown");
    } else {
        // Cut toward zero, as spoken: 41.7 is "41 percent".
        amount =
            QString::number(static_cast<qint64>(session->percent)) + QStringLiteral(" percent");
    }
    return report.name + QStringLiteral(" current session ") + amount;
}

QString barAccessibleLabel(const LimitBar& bar, const QString& resetText) {
    const std::optional<qint64> whole = LimitBar::wholePercent(bar.percent);
    QString label = bar.label + QStringLiteral(", ") +
                    (whole ? QString::number(*whole) + QStringLiteral(" percent used")
                           : QStringLiteral("percent unknown"));
    // The caller's reset text is spoken only for a bar that has a reset time, whatever was passed
    // in.
    if (bar.resetsAt) {
        label += QStringLiteral(", ") + resetText;
    }
    return label;
}

}  // namespace PanelTexts
