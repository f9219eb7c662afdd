#pragma once

#include "signin/LoginFailureAlert.h"

#include <QList>

// Records what the sign-ins would show: each alert with its completion (so a test can play
// "Use In-App Window"), and how often the application was brought forward.
class FakeLoginFailureAlert final : public LoginFailureAlert {
public:
    struct Shown {
        QString failure;
        QString toolId;
        std::function<void()> completion;
    };

    void bringToFront() override { ++raised; }
    void showLoginFailureAlert(const QString& failure, const QString& toolId,
                               std::function<void()> completion) override {
        shown.append({failure, toolId, std::move(completion)});
    }

    QList<Shown> shown;
    int raised = 0;
};
