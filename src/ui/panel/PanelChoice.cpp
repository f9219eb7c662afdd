/*
 * Decides from plain values which report the panel shows, on which card and how tall. The
 * functions keep no state and search their lists in order, so the order of the reports settles
 * ties and fallbacks. `displayedIndex` ranks the reports with `highestPercent` only when the
 * selected tool is not found among them.
 */
#include "ui/panel/PanelChoice.h"

#include <cmath>

namespace PanelChoice {

std::optional<double> highestPercent(const QList<LimitBar>& bars) {
    std::optional<double> highest;
    for (const LimitBar& bar : bars) {
        if (std::isfinite(bar.percent) && (!highest || bar.percent > *highest)) {
            highest = bar.percent;
        }
    }
    return highest;
}

std::optional<qsizetype> displayedIndex(const QList<ProviderReport>& reports,
                                        const std::optional<QString>& selected) {
    if (reports.isEmpty()) {
        return std::nullopt;
    }
    if (selected) {
        for (qsizetype i = 0; i < reports.size(); ++i) {
            if (reports[i].id == *selected) {
                return i;
            }
        }
    }
    qsizetype best = 0;
    double bestScore = -1;
    for (qsizetype i = 0; i < reports.size(); ++i) {
        // Shares of none, 40 and 40 score -1, 40 and 40, and index 1 wins. If no report has a
        // rankable bar, all score -1 and the first one stays.
        const double score = highestPercent(reports[i].limits).value_or(-1);
        // Strictly higher: on a tie the tool earlier in the user's order stays.
        if (i == 0 || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

Card card(const ProviderReport* displayed, bool paused, bool needsLogin) {
    if (!displayed) {
        return Card::none;
    }
    if (paused) {
        return Card::paused;
    }
    if (needsLogin && displayed->limits.isEmpty()) {
        return Card::login;
    }
    return Card::provider;
}

int scrollCap(std::optional<int> availableHeight) {
    if (!availableHeight) {
        return kMaximumCap;
    }
    // A height of 900 gives 760 and is cut to 560; 600 gives 460; 200 gives 60 and is raised to
    // 120.
    return std::clamp(*availableHeight - 140, kMinimumCap, kMaximumCap);
}

int selectionIndex(const QList<ProviderReport>& visible, const std::optional<QString>& toolId) {
    if (!toolId) {
        return 0;
    }
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (visible[i].id == *toolId) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

bool allConnected(const QList<ProviderReport>& panelReports, bool claudeNeedsLogin) {
    if (claudeNeedsLogin) {
        return false;
    }
    // True for an empty list as well, so a panel without reports counts as connected.
    return std::all_of(panelReports.begin(), panelReports.end(),
                       [](const ProviderReport& report) { return !report.limits.isEmpty(); });
}

}  // namespace PanelChoice
