#pragma once

#include <QString>

// Why a browser sign-in ended without a login: one finished sentence, shown as it is in the
// login-failure alert.
struct BrowserLoginError {
    QString message;

    static BrowserLoginError secureStartFailed() {
        return {QStringLiteral("Couldn't start a secure login. Please try again.")};
    }
    static BrowserLoginError saveFailed() {
        return {QStringLiteral("Couldn't securely save the login.")};
    }
    static BrowserLoginError timedOut() {
        return {QStringLiteral("Sign-in timed out. Try again.")};
    }
    static BrowserLoginError cancelled() { return {QStringLiteral("Sign-in was cancelled.")}; }
    static BrowserLoginError stateMismatch() {
        return {QStringLiteral("Sign-in didn't match. Try again.")};
    }
    static BrowserLoginError browserDidNotOpen() {
        return {QStringLiteral(
            "Couldn't open a web browser for the sign-in. Set a default browser and try again.")};
    }
};
