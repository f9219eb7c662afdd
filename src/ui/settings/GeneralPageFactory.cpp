/*
 * Builds the General page from the settings context by copying the application's services into the
 * page's own set.
 */
#include "platform/AppSignals.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/SettingsPages.h"

QWidget* SettingsPages::general(const SettingsContext& context) {
    const SettingsServices& services = context.services;
    // Without the application's announcements (tests, benchmarks) the recorder still works.
    static AppSignals unheard;
    // The page holds the signals by reference, so the stand-by object is static and outlives it.
    // The values are matched by position to the members of Services.
    return new GeneralPage(
        context.store, GeneralPage::Services{
                           services.loginItem, services.appSignals ? *services.appSignals : unheard,
                           services.relauncher, services.showOnboarding, services.quit,
                           services.globalShortcut, services.keyLayout, services.trayShown});
}
