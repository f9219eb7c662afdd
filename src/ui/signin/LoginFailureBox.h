#pragma once

#include "signin/LoginFailureAlert.h"

#include <QMessageBox>
#include <QPointer>

// The login-failure alert as a standard message box. It never blocks: it is shown with open(),
// and the answer arrives later through the box's signals.
class LoginFailureBox final : public LoginFailureAlert {
public:
    // Opens the tool's in-app login window with the completion; false when it has none.
    using InAppLogin = std::function<bool(const QString& toolId, std::function<void()> completion)>;

    explicit LoginFailureBox(InAppLogin inAppLogin);

    void bringToFront() override;
    void showLoginFailureAlert(const QString& failure, const QString& toolId,
                               std::function<void()> completion) override;

    // The box shown last, while it is open.
    QMessageBox* box() const { return box_; }

private:
    InAppLogin inAppLogin_;
    QPointer<QMessageBox> box_;
};
