#pragma once

#include "services/AlertService.h"

#include <QStringList>

// Keeps every evaluation and logs "alerts" to the shared log.
class RecordingAlerts final : public AlertService {
public:
    explicit RecordingAlerts(QStringList& log) : log_(log) {}
    void registerDefaults() override {}
    void applyAuthorization(bool) override {}
    void evaluate(const QList<ProviderReport>& reports) override;

    QList<QList<ProviderReport>> evaluated;

private:
    QStringList& log_;
};
