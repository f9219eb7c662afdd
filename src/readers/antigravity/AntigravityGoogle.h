#pragma once

#include "model/LimitBar.h"
#include "model/ReadError.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The application's own Google sign-in for Antigravity, as the Antigravity reader and the
// settings and welcome windows use it: one shared object, created on the main thread and used
// only there. The sign-in implements it.
class AntigravityGoogle : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY signingInChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
public:
    // The Cloud Code quota: its bars in the order of parseCloudQuota ("gemini-session",
    // "gemini-weekly", "gemini-claude", "gemini-claude-weekly") and the plan ("Ultra", "Pro" or
    // none); or the failure, whose text the store shows as it is.
    struct Quota {
        QList<LimitBar> bars;
        std::optional<QString> plan;
        std::optional<ReadError> error;

        bool ok() const { return !error.has_value(); }
    };

    using QObject::QObject;

    // True while a Google sign-in for Antigravity is stored. Only meaningful once loadStored()
    // has finished: the stored sign-in is read asynchronously after creation.
    virtual bool connected() const = 0;
    // True while a browser sign-in waits for its redirect or its token exchange.
    virtual bool signingIn() const { return false; }
    // The last sign-in failure, a finished sentence for the user; empty when there is none.
    virtual QString failure() const { return {}; }

    // Waits until the stored sign-in has been read (at once when it has). A keyring that can't
    // be read now is read again at the next call; meanwhile connected() stays false.
    virtual QCoro::Task<> loadStored() { co_return; }
    // Starts a sign-in in the browser and returns at once; the outcome shows in the properties
    // and, on success, in antigravityGoogleChanged(). A stand-in that can't sign in ignores it.
    virtual void signIn() {}
    // Ends a sign-in under way without a word (the stored one stays); signingIn() turns false.
    virtual void cancelSignIn() {}
    // Ends a sign-in under way and forgets the stored one and its quota. Announces nothing.
    virtual void signOut() {}

    // Waits for the network without blocking the main thread. Fails with the text of
    // GeminiError::notRunning when no usable sign-in is stored.
    virtual QCoro::Task<Quota> fetchQuota() = 0;

signals:
    void connectedChanged();
    void signingInChanged();
    void failureChanged();
    // A new Google sign-in has just been stored (never sent on sign-out).
    void antigravityGoogleChanged();
};
