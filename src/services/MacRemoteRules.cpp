/*
 * Spaces out rule checks by the time of the last one and supplies the text shown for a
 * switched-off tool.
 */
#include "services/MacRemoteRules.h"

#include "model/ToolInfo.h"
#include "platform/Clock.h"

namespace {
constexpr qint64 kCheckGapMs = 600 * 1000;
}

MacRemoteRules::MacRemoteRules(Clock& clock) : clock_(clock) {}

QCoro::Task<> MacRemoteRules::check(bool force) {
    const QDateTime now = clock_.now();
    // A gap of exactly 600000 ms still returns; force skips the comparison.
    if (!force && lastFetch_ && lastFetch_->msecsTo(now) <= kCheckGapMs) {
        co_return;
    }
    // Recorded before fetching: the gap counts from the last attempt, whatever its outcome.
    lastFetch_ = now;
}

QString MacRemoteRules::message(const QString& toolId) const {
    const auto it = messages_.constFind(toolId);
    if (it != messages_.constEnd()) {
        return *it;
    }
    const std::optional<ToolInfo> tool = ToolInfo::find(toolId);
    // An id that the catalogue doesn't know is shown as it is.
    return (tool ? tool->name : toolId) + QStringLiteral(" is being fixed — numbers paused");
}
