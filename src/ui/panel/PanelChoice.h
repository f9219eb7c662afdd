#pragma once

#include "model/LimitBar.h"
#include "model/ProviderReport.h"

#include <QList>
#include <QString>

#include <optional>

// Which report the panel shows and how, worked out from plain values so that the widgets only
// draw what these functions decide.
namespace PanelChoice {

// The highest share used among the bars that are numbers. Absent when there is none: a bar whose
// share is not a number can't be ranked, so it neither wins nor blocks.
std::optional<double> highestPercent(const QList<LimitBar>& bars);

// The position in `reports` of the report whose card the panel shows: the selected tool while it
// is among them, otherwise the report with the highest share used (a report without a rankable
// bar scores below every report with one; on a tie the earlier report wins). Absent for no
// reports.
std::optional<qsizetype> displayedIndex(const QList<ProviderReport>& reports,
                                        const std::optional<QString>& selected);

enum class Card { none, paused, login, provider };

// The card for the displayed report: a paused tool shows the paused card even when it also needs
// a login; a tool that needs a login shows the login card only while it has no bars.
Card card(const ProviderReport* displayed, bool paused, bool needsLogin);

// The tallest the scrolling middle of the panel may be on a screen whose free height is
// `availableHeight` (absent without a screen): 140 less than the screen, at most 560, and never
// below 120 so that a tiny screen still shows a card.
int scrollCap(std::optional<int> availableHeight);

constexpr int kMaximumCap = 560;
constexpr int kMinimumCap = 120;

// The position of `toolId` among `visible` for the slide direction; 0 when absent or not there.
int selectionIndex(const QList<ProviderReport>& visible, const std::optional<QString>& toolId);

// A choice at or after the previous position slides in from the trailing edge.
inline bool slidesForward(int position, int lastIndex) {
    return position >= lastIndex;
}

// Every panel report has bars and Claude needs no login.
bool allConnected(const QList<ProviderReport>& panelReports, bool claudeNeedsLogin);

}  // namespace PanelChoice
