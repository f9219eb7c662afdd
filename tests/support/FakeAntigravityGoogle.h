#pragma once

#include "readers/antigravity/AntigravityGoogle.h"

// A Google sign-in under the test's control: its state, the quota it answers, and a record of
// the calls. `finishSignIn` ends a sign-in as the real one does on success.
class FakeAntigravityGoogle final : public AntigravityGoogle {
    Q_OBJECT
public:
    bool connected() const override { return isConnected; }
    bool signingIn() const override { return isSigningIn; }
    QString failure() const override { return failureText; }
    void signIn() override {
        ++signIns;
        setSigningIn(true);
    }
    void cancelSignIn() override {
        ++cancels;
        setSigningIn(false);
    }
    void signOut() override {
        ++signOuts;
        setSigningIn(false);
        isConnected = false;
        emit connectedChanged();
    }
    QCoro::Task<Quota> fetchQuota() override {
        ++fetches;
        co_return answer;
    }

    void setConnected(bool on) {
        isConnected = on;
        emit connectedChanged();
    }
    void setSigningIn(bool on) {
        isSigningIn = on;
        emit signingInChanged();
    }
    void setFailure(const QString& text) {
        failureText = text;
        emit failureChanged();
    }
    void finishSignIn() {
        setSigningIn(false);
        isConnected = true;
        emit connectedChanged();
        emit antigravityGoogleChanged();
    }

    bool isConnected = false;
    bool isSigningIn = false;
    QString failureText;
    Quota answer;
    int signIns = 0;
    int signOuts = 0;
    int cancels = 0;
    int fetches = 0;
};
