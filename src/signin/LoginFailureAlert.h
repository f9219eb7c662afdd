#pragma once

#include <QString>

#include <functional>

// What the sign-ins show of themselves outside the browser. The UI library draws it; tests use
// a recording fake. Main thread only.
class LoginFailureAlert {
public:
    virtual ~LoginFailureAlert() = default;

    // After a successful sign-in: raises our visible window, if any.
    virtual void bringToFront() = 0;

    // "Couldn't log in" with `failure` as the reason, shown as plain text, and the buttons "OK"
    // (the default) and "Use In-App Window". Returns at once; the answer comes later. "Use
    // In-App Window" opens the tool's in-app login window, which calls `completion` once the
    // user has signed in there; "OK" drops it.
    virtual void showLoginFailureAlert(const QString& failure, const QString& toolId,
                                       std::function<void()> completion) = 0;
};
