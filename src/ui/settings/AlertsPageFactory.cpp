/*
 * Builds the Alerts page, handing it one alerts object in two roles: evaluating reports and
 * telling whether notifications can be shown.
 */
#include "services/AlertManager.h"
#include "ui/settings/AlertsPage.h"
#include "ui/settings/SettingsPages.h"

QWidget* SettingsPages::alerts(const SettingsContext& context) {
    return new AlertsPage(context.store,
                          AlertsPage::Services{context.services.alerts, context.services.alerts,
                                               context.services.workspace});
}
