#include "RecordingAlerts.h"

void RecordingAlerts::evaluate(const QList<ProviderReport>& reports) {
    log_.append(QStringLiteral("alerts"));
    evaluated.append(reports);
}
