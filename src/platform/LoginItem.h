#pragma once

#include <QString>

#include <optional>

// Whether the application starts when the user logs in. The Linux backend is
// AutostartLoginItem; tests use a fake. Calls are quick file operations, fine on the main thread.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // True when the application is registered to start at login and nothing has switched that
    // off.
    virtual bool isEnabled() const = 0;
    // Each returns nothing on success, else the system's description of the failure.
    virtual std::optional<QString> registerItem() = 0;
    virtual std::optional<QString> unregisterItem() = 0;
};
