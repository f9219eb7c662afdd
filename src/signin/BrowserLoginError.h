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
    // A sign-in whose redirect listener could not open `port`: which sign-in, why, and what to
    // do. `hint` says what to do when another program holds the port.
    static BrowserLoginError couldNotListen(const QString& name, quint16 port, bool portInUse,
                                            const QString& reason, const QString& hint) {
        if (portInUse) {
            return {QStringLiteral("Couldn't start %1 sign-in: another program is using port %2 "
                                   "on this computer. %3")
                        .arg(name, QString::number(port), hint)};
        }
        return {QStringLiteral("Couldn't start %1 sign-in (%2). Try again.").arg(name, reason)};
    }
    static QString closeTheOtherProgram() {
        return QStringLiteral(
            "Close the program that signs in there, or finish its sign-in, then try again.");
    }
    static BrowserLoginError browserDidNotOpen() {
        return {QStringLiteral(
            "Couldn't open a web browser for the sign-in. Set a default browser and try again.")};
    }
};
