/*
 * Appends each call as it arrives, running `describe` at once so its text matches that moment.
 */
#include "RecordingAlerts.h"

void RecordingAlerts::evaluate(const QList<ProviderReport>& reports) {
    log_.append(QStringLiteral("alerts"));
    evaluated.append(reports);
}

void RecordingAlerts::note(const QString& call) {
    calls.append(describe ? call + QLatin1Char(' ') + describe() : call);
}
