/*
 * Builds the About page from the settings context, or an empty widget when the updater or
 * workspace it takes by reference is missing.
 */
#include "ui/settings/AboutPage.h"
#include "ui/settings/SettingsPages.h"

#include "store/UsageStore.h"

QWidget* SettingsPages::about(const SettingsContext& context) {
    if (context.services.updater == nullptr || context.services.workspace == nullptr) {
        return new QWidget;
    }
    return new AboutPage(*context.services.updater, *context.services.workspace,
                         context.store.environment().defaults);
}
