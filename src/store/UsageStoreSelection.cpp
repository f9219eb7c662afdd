/*
 * Decides which tools and figures are shown, and in what order. visibleReports drops hidden tools
 * and sorts the rest; focusCandidates narrows that to tools with bars, and focusedReport picks one
 * of them. The menu bar, panel and accessibility text build on these lists, so hiding or
 * reordering a tool affects them all. Everything is worked out from the current reports and
 * settings on each call, with nothing cached.
 */
#include "store/UsageStore.h"

#include "model/ResetText.h"
#include "model/ToolInfo.h"
#include "platform/DateCoding.h"

#include <algorithm>
#include <cmath>

namespace {

// Marks a menu key as the weekly figure of its tool; baseToolID cuts it off again, so a tool id
// must not contain the # sign.
const QString kWeekSuffix = QStringLiteral("#week");
constexpr qsizetype kUnlisted = 99;  // order position of a tool missing from the tool order

// The highest percent of the bars; `bars` must not be empty.
double peak(const QList<LimitBar>& bars) {
    double best = bars.first().percent;
    for (const LimitBar& bar : bars) {
        if (bar.percent > best) {
            best = bar.percent;
        }
    }
    return best;
}

}  // namespace

bool UsageStore::comesBefore(const QString& a, const QString& b) const {
    const auto position = [this](const QString& id) {
        const qsizetype index = toolOrder_.indexOf(id);
        return index < 0 ? kUnlisted : index;
    };
    return position(a) < position(b);
}

QList<ProviderReport> UsageStore::visibleReports() const {
    QList<ProviderReport> visible;
    for (const ProviderReport& report : reports_) {
        if (!hiddenTools_.contains(report.id)) {
            visible.append(report);
        }
    }
    // The sort has to be stable: unlisted tools share one position and so keep their order from
    // reports_, after the listed ones.
    std::stable_sort(visible.begin(), visible.end(),
                     [this](const ProviderReport& a, const ProviderReport& b) {
                         return comesBefore(a.id, b.id);
                     });
    return visible;
}

QList<ProviderReport> UsageStore::focusCandidates() const {
    QList<ProviderReport> candidates;
    for (const ProviderReport& report : visibleReports()) {
        if (!report.limits.isEmpty()) {
            candidates.append(report);
        }
    }
    return candidates;
}

// The chosen tool wins while it is a candidate. If it is hidden or has no bars, the candidate with
// the highest single bar takes over: peaks of 40, 70 and 70 give the second. Returns nullopt only
// when there are no candidates.
std::optional<ProviderReport> UsageStore::focusedReport() const {
    const QList<ProviderReport> candidates = focusCandidates();
    if (focusedTool_) {
        for (const ProviderReport& candidate : candidates) {
            if (candidate.id == *focusedTool_) {
                return candidate;
            }
        }
    }
    if (candidates.isEmpty()) {
        return std::nullopt;
    }
    // The earliest candidate wins a tie.
    qsizetype best = 0;
    for (qsizetype i = 1; i < candidates.size(); ++i) {
        if (peak(candidates.at(i).limits) > peak(candidates.at(best).limits)) {
            best = i;
        }
    }
    return candidates.at(best);
}

void UsageStore::cycleFocus(int step) {
    const QList<ProviderReport> candidates = focusCandidates();
    if (candidates.size() < 2) {
        return;
    }
    // May be the automatic pick, so the first step moves on from the tool in focus even when none
    // was chosen. It comes from the same candidates, so the search below finds it.
    const std::optional<ProviderReport> current = focusedReport();
    if (!current) {
        return;
    }
    // With three candidates, a step of -1 from index 0 gives -1 % 3 = -1, then -1 + 3 = 2, the
    // last one.
    const qsizetype n = candidates.size();
    qsizetype i = 0;
    while (i < n && candidates.at(i).id != current->id) {
        ++i;
    }
    // Wraps at both ends; the double modulo keeps it right for any step size.
    const qsizetype next = ((i + step) % n + n) % n;
    setFocusedTool(candidates.at(next).id);
}

// A tool with no stored choice, or with stored text that names no metric, counts as session.
ToolMetric UsageStore::metric(const QString& toolId) const {
    const auto it = toolMetrics_.constFind(toolId);
    if (it == toolMetrics_.constEnd()) {
        return ToolMetric::session;
    }
    return SettingsEnums::toolMetricFromRaw(*it).value_or(ToolMetric::session);
}

// Looks for a bar by id and falls back on position: the first bar for session, the last for week.
// Unknown ids with 20 and 60 percent therefore give 20 for session, 60 for week and 60 for both. A
// lone bar can answer for both session and week, which is why callers check the size before asking
// for a week.
std::optional<double> UsageStore::percent(const QList<LimitBar>& bars, ToolMetric metric) {
    if (bars.isEmpty()) {
        return std::nullopt;
    }
    // Returns the earliest bar matching either id, so the order of the bars decides, not the order
    // of the arguments.
    const auto firstWithId = [&bars](const QString& a, const QString& b) -> const LimitBar* {
        for (const LimitBar& bar : bars) {
            if (bar.id == a || bar.id == b) {
                return &bar;
            }
        }
        return nullptr;
    };
    switch (metric) {
        case ToolMetric::session: {
            const LimitBar* bar =
                firstWithId(QStringLiteral("five_hour"), QStringLiteral("primary"));
            return (bar ? *bar : bars.first()).percent;
        }
        case ToolMetric::week: {
            const LimitBar* bar =
                firstWithId(QStringLiteral("seven_day"), QStringLiteral("secondary"));
            return (bar ? *bar : bars.last()).percent;
        }
        case ToolMetric::both:
            return peak(bars);
    }
    return std::nullopt;
}

QList<UsageStore::MenuItem> UsageStore::menuItems(const ProviderReport& report) const {
    const std::optional<double> session = percent(report.limits, ToolMetric::session);
    // With one bar there is no weekly figure.
    const std::optional<double> week =
        report.limits.size() >= 2 ? percent(report.limits, ToolMetric::week) : std::nullopt;
    const QString weekKey = report.id + kWeekSuffix;
    const ToolMetric chosen = metric(report.id);

    QList<MenuItem> items;
    // menuShowsWeek_ overrides the tool's own metric.
    if (menuShowsWeek_ || chosen == ToolMetric::week) {
        if (week) {
            items.append({weekKey, *week});
        } else if (session) {
            // Falls back to the session figure under the plain id, so a tool with a single bar
            // still appears.
            items.append({report.id, *session});
        }
    } else if (chosen == ToolMetric::session) {
        if (session) {
            items.append({report.id, *session});
        }
    } else {
        if (session) {
            items.append({report.id, *session});
        }
        if (week) {
            items.append({weekKey, *week});
        }
    }
    return items;
}

QList<UsageStore::MenuItem> UsageStore::menuBarItems() const {
    QList<MenuItem> items;
    // This style ignores the tool's metric and menuShowsWeek_: it shows the session figure, plus
    // the week when there are at least two bars.
    if (menuBarStyle_ == MenuBarStyle::oneTool) {
        const std::optional<ProviderReport> focused = focusedReport();
        if (!focused) {
            return items;
        }
        // A candidate always has a bar, so the session figure exists.
        items.append({focused->id, percent(focused->limits, ToolMetric::session).value_or(0)});
        if (focused->limits.size() >= 2) {
            items.append({focused->id + kWeekSuffix,
                          percent(focused->limits, ToolMetric::week).value_or(0)});
        }
        return items;
    }
    for (const ProviderReport& report : visibleReports()) {
        items.append(menuItems(report));
    }
    return items;
}

// Turns "x#week" into "x" and leaves a plain id as it is. An empty key yields no pieces, hence the
// check before first().
QString UsageStore::baseToolID(const QString& key) {
    const QStringList pieces = key.split(QLatin1Char('#'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

QList<ProviderReport> UsageStore::panelReports() const {
    QList<ProviderReport> cards;
    for (const ProviderReport& report : visibleReports()) {
        // Claude's website, the default source, not signed in: its login card is the way in,
        // rather than no Claude at all.
        const bool claudeLogIn = report.id == ToolIds::claude && claudeNeedsLogin_;
        // Besides tools with bars, paused ones keep their card. An error earns a card only if the
        // tool is in hadNumbers_; otherwise a failing tool is left out.
        if (!report.limits.isEmpty() || pausedTools_.contains(report.id) ||
            (report.limitsError && hadNumbers_.contains(report.id)) || claudeLogIn) {
            cards.append(report);
        }
    }
    return cards;
}

QString UsageStore::accessibilityLabel() const {
    QStringList items;
    for (const ProviderReport& report : visibleReports()) {
        if (report.limits.isEmpty()) {
            continue;
        }
        // Reads out only the first bar of each tool, to keep the label short.
        const LimitBar& bar = report.limits.first();
        // Always the share used, whatever the "% left" setting says.
        const std::optional<qint64> whole = LimitBar::wholePercent(bar.percent);
        QString item = report.name + QLatin1Char(' ') + bar.label.toLower() + QLatin1Char(' ') +
                       (whole ? QString::number(*whole) + QStringLiteral(" percent")
                              : QStringLiteral("percent unknown"));
        if (bar.resetsAt) {
            item += QStringLiteral(", ") + resetText(*bar.resetsAt);
        }
        items.append(item);
    }
    if (items.isEmpty()) {
        return QStringLiteral("Meterwick, no data yet");
    }
    return QStringLiteral("Meterwick. ") + items.join(QStringLiteral(". "));
}

QString UsageStore::resetText(const QDateTime& date) const {
    const QDateTime now = env_.clock.now();
    const double t = DateCoding::secondsBetween(now, date);
    // Written as a negation so that a NaN difference also ends here, before the cast to an
    // integer.
    if (!(t > 0)) {
        return QStringLiteral("Resetting now");
    }
    const qint64 s = static_cast<qint64>(std::trunc(t));
    const qint64 h = s / 3600;
    const qint64 minutes = (s % 3600) / 60;
    QString span;
    // Shows the two largest units, rounded down: 90000 seconds become "1d 1h", 3725 become "1h
    // 2m", and 59 become "0m".
    if (s >= 86400) {
        span = QString::number(h / 24) + QStringLiteral("d ") + QString::number(h % 24) +
               QLatin1Char('h');
    } else if (s >= 3600) {
        span =
            QString::number(h) + QStringLiteral("h ") + QString::number(minutes) + QLatin1Char('m');
    } else {
        span = QString::number(minutes) + QLatin1Char('m');
    }
    // The leading :: calls the free function, not this method. Its "Resets " is removed because
    // the returned text already starts with that word.
    QString when = ::resetText(date, now);
    when.remove(QStringLiteral("Resets "));
    return QStringLiteral("Resets in ") + span + QStringLiteral(" · ") + when;
}
