#pragma once

#include "FakeAntigravityGoogle.h"
#include "StoreTestKit.h"
#include "platform/AppSignals.h"
#include "ui/settings/SettingsServices.h"

#include <QSet>
#include <QStringList>
#include <QtTest>

#include <functional>

// The settings pages over a store of fakes, recording what they ask of the world outside.
struct SettingsHarness {
    // `antigravity`: the store reads Antigravity (it was installed at the start).
    explicit SettingsHarness(bool antigravity = false)
        : store(kit.open(antigravity ? StoreFakes::toolsWithoutLogs(true)
                                     : UsageStore::Providers())) {
        QTRY_VERIFY(!store.refreshing());
        services.startBrowserLogin = [this](const QString& id, std::function<void()> done) {
            logins.append(id);
            finishLogin = std::move(done);
            if (loginsWait) {
                waiting.insert(id);
                emit appSignals.signInWaitingChanged(id);
            }
        };
        services.signInWait = {[this](const QString& id) { return waiting.contains(id); },
                               [this](const QString& id) {
                                   cancelled.append(id);
                                   waiting.remove(id);
                                   emit appSignals.signInWaitingChanged(id);
                               }};
        services.openAntigravity = [this] {
            ++antigravityOpens;
        };
        services.keepAntigravityRunningIfWanted = [this] {
            ++keepRunningCalls;
        };
        services.google = &google;
        services.appSignals = &appSignals;
    }

    // How many refreshes the store has run (each asks the remote rules once); waits for the
    // running one to end first.
    int refreshes() {
        QCoreApplication::processEvents();
        [&] {
            QTRY_VERIFY(!store.refreshing());
        }();
        return int(kit.fakes.rules.checks.size());
    }

    StoreTestKit kit;
    UsageStore& store;
    FakeAntigravityGoogle google;
    AppSignals appSignals;
    SettingsServices services;
    QStringList logins;
    bool loginsWait = false;  // a started sign-in waits for the browser until cancelled
    QSet<QString> waiting;
    QStringList cancelled;
    std::function<void()> finishLogin;
    int antigravityOpens = 0;
    int keepRunningCalls = 0;
};
