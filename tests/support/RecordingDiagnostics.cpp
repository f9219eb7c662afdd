/*
 * Writes outcomes as text, with "ok" when there is no failure, and ends an upload without waiting
 * or sending anything.
 */
#include "RecordingDiagnostics.h"

void RecordingDiagnostics::record(const QString& toolId, std::optional<FailureKind> failure) {
    outcomes.append(toolId + QLatin1Char(' ') + (failure ? word(*failure) : QStringLiteral("ok")));
}

QCoro::Task<> RecordingDiagnostics::uploadIfDue(QSet<QString> connected) {
    log_.append(QStringLiteral("diagnostics upload"));
    uploads.append(connected);
    co_return;
}
