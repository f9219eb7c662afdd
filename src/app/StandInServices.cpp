/*
 * Answers service calls without doing their work: sign-in reads fail at once as not logged in, and
 * the upload and the rules check finish immediately. Only the alert switches reach the settings.
 */
#include "app/StandInServices.h"

#include "model/ToolInfo.h"
#include "platform/Defaults.h"

QCoro::Task<LimitsResult> StandInSignIns::fetchClaudeLoginLimits() {
    co_return LimitsResult::failure(ReadError::notLoggedIn(QStringLiteral("Not logged in")));
}

QCoro::Task<LimitsResult> StandInSignIns::fetchCodexLoginLimits() {
    co_return LimitsResult::failure(ReadError::notLoggedIn(QStringLiteral("Not logged in")));
}

void StandInAlerts::registerDefaults() {
    for (const char* key :
         {"alertAt80", "alertAt90", "alertOnReset", "alertResetSoon", "alertSound"}) {
        const QString name = QString::fromLatin1(key);
        if (!defaults_.boolean(name)) {
            defaults_.setBoolean(name, true);
        }
    }
}

// The bare co_return makes this a coroutine, so an awaiting caller gets a task that completes with
// nothing done.
QCoro::Task<> StandInDiagnostics::uploadIfDue(QSet<QString>) {
    co_return;
}

QCoro::Task<> StandInRemoteRules::check(bool) {
    co_return;
}

QString StandInRemoteRules::message(const QString& toolId) const {
    const std::optional<ToolInfo> info = ToolInfo::find(toolId);
    // An id that ToolInfo does not know stands in for the name.
    return (info ? info->name : toolId) + QStringLiteral(" is being fixed — numbers paused");
}
