#pragma once

#include "services/AlertService.h"

#include <QStringList>

#include <functional>

// Keeps every evaluation and logs "alerts" to the shared log. The other calls are kept in order
// in `calls` ("registerDefaults", "granted" / "denied", "requestAuthorization"), each followed by
// what `describe` says about the world at that moment when a test sets it.
class RecordingAlerts final : public AlertService {
public:
    explicit RecordingAlerts(QStringList& log) : log_(log) {}
    void registerDefaults() override { note(QStringLiteral("registerDefaults")); }
    void applyAuthorization(bool granted) override {
        note(granted ? QStringLiteral("granted") : QStringLiteral("denied"));
    }
    void requestAuthorization() override { note(QStringLiteral("requestAuthorization")); }
    void evaluate(const QList<ProviderReport>& reports) override;

    QList<QList<ProviderReport>> evaluated;
    QStringList calls;
    std::function<QString()> describe;

private:
    void note(const QString& call);

    QStringList& log_;
};
