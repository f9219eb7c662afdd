#pragma once

#include "model/LimitBar.h"
#include "model/ReadError.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The application's own Google sign-in for Antigravity, as the Antigravity reader uses it: one
// shared object, created on the main thread and used only there. The sign-in implements it.
class AntigravityGoogle : public QObject {
    Q_OBJECT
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

    // True while a Google sign-in for Antigravity is stored.
    virtual bool connected() const = 0;
    // Waits for the network without blocking the main thread. Fails with the text of
    // GeminiError::notRunning when no usable sign-in is stored.
    virtual QCoro::Task<Quota> fetchQuota() = 0;

signals:
    void connectedChanged();
};
