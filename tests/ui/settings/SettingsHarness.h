#pragma once

#include "StoreTestKit.h"
#include "platform/AppSignals.h"
#include "readers/antigravity/AntigravityGoogle.h"
#include "ui/settings/SettingsServices.h"

#include <QStringList>
#include <QtTest>

#include <functional>

// A Google sign-in whose state the test sets, recording what the views ask of it.
class FakeGoogle final : public AntigravityGoogle {
public:
    bool connected() const override { return connected_; }
    bool signingIn() const override { return signingIn_; }
    QString failure() const override { return failure_; }
    void signIn() override { ++signIns; }
    void signOut() override { ++signOuts; }
    QCoro::Task<Quota> fetchQuota() override { co_return Quota{}; }

    void setConnected(bool on) {
        connected_ = on;
        emit connectedChanged();
    }
    void setSigningIn(bool on) {
        signingIn_ = on;
        emit signingInChanged();
    }
    void setFailure(const QString& text) {
        failure_ = text;
        emit failureChanged();
    }

    int signIns = 0;
    int signOuts = 0;

private:
    bool connected_ = false;
    bool signingIn_ = false;
    QString failure_;
};

// The settings pages over a store of fakes, recording what they ask of the world outside.
struct SettingsHarness {
    SettingsHarness() : store(kit.open()) {
        QTRY_VERIFY(!store.refreshing());
        services.startBrowserLogin = [this](const QString& id, std::function<void()> done) {
            logins.append(id);
            finishLogin = std::move(done);
        };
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
    FakeGoogle google;
    AppSignals appSignals;
    SettingsServices services;
    QStringList logins;
    std::function<void()> finishLogin;
    int antigravityOpens = 0;
    int keepRunningCalls = 0;
};
