#pragma once

#include "FakeNotifier.h"
#include "FakeRelauncher.h"
#include "FakeWorkspace.h"
#include "platform/Environment.h"
#include "services/AlertManager.h"
#include "services/Updater.h"
#include "store/UsageStore.h"
#include "ui/settings/SettingsServices.h"

// What every settings page needs to be whole, all fakes: the About page's updates (a build
// without an update feed) and links, the Alerts page's notifications.
struct GalleryServices {
    explicit GalleryServices(UsageStore& store)
        : updater(store.environment(), workspace, relauncher,
                  Updater::Setup{{}, QStringLiteral("0.1.0"), 1, {}}),
          alerts(store.environment().defaults, store.environment().clock, notifier) {
        services.updater = &updater;
        services.workspace = &workspace;
        services.alerts = &alerts;
        services.relauncher = &relauncher;
    }

    FakeWorkspace workspace;
    FakeRelauncher relauncher;
    FakeNotifier notifier;
    Updater updater;
    AlertManager alerts;
    SettingsServices services;
};
