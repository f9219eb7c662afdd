#pragma once

#include "model/ProviderReport.h"

#include <QList>

// Limit and reset notifications.
class AlertService {
public:
    virtual ~AlertService() = default;
    // Registers true as the default of the alert switches.
    virtual void registerDefaults() = 0;
    virtual void applyAuthorization(bool granted) = 0;
    // Asks whether notifications can be shown and passes the answer to applyAuthorization,
    // now or later. Where nothing can refuse, the answer is yes.
    virtual void requestAuthorization() { applyAuthorization(true); }
    // Posts notifications for the reports' bars as levels are crossed; keeps its own state.
    virtual void evaluate(const QList<ProviderReport>& reports) = 0;
};
