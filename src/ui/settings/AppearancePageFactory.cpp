/*
 * Builds the Appearance page from the settings context, wrapping the optional applyAppearance
 * callback so that the page can call it without checking.
 */
#include "store/UsageStore.h"
#include "ui/settings/AppearancePage.h"
#include "ui/settings/SettingsPages.h"

QWidget* SettingsPages::appearance(const SettingsContext& context) {
    std::function<void()> apply = context.services.applyAppearance;
    return new AppearancePage(context.store.environment().defaults, [apply] {
        if (apply) {
            apply();
        }
    });
}
