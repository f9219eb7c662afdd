#pragma once

#include "services/AlertService.h"

class Defaults;

// The application's alert service. For now it registers the alert switches and remembers the
// notification permission; notifications themselves come with the desktop notifier.
class AlertManager final : public AlertService {
public:
    explicit AlertManager(Defaults& defaults);

    // Writes true under each alert switch that has no stored value; a stored choice stays.
    void registerDefaults() override;
    void applyAuthorization(bool granted) override;
    void evaluate(const QList<ProviderReport>& reports) override;

    bool permissionDenied() const { return denied_; }

private:
    Defaults& defaults_;
    bool denied_ = false;
};
