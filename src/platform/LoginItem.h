#pragma once

#include <QString>

#include <optional>
#include <utility>

// Whether the application starts when the user logs in. The Linux backend is
// AutostartLoginItem; tests use a fake. Calls are quick file operations, fine on the main thread.
class LoginItem {
public:
    // A change the user asked for that failed: what they wanted and why it failed.
    struct Failure {
        bool wantedOn = false;
        QString text;
    };

    virtual ~LoginItem() = default;

    // True when the application is registered to start at login and nothing has switched that
    // off.
    virtual bool isEnabled() const = 0;
    // Each returns nothing on success, else a sentence for the user: what failed, which file or
    // folder was in the way, and what to do.
    virtual std::optional<QString> registerItem() = 0;
    virtual std::optional<QString> unregisterItem() = 0;

    // The welcome and the General page both change the login item: the last change that failed
    // is kept here, so each shows it under its switch until a change succeeds.
    const std::optional<Failure>& lastFailure() const { return lastFailure_; }
    void setLastFailure(std::optional<Failure> failure) { lastFailure_ = std::move(failure); }
    // The kept failure, unless the login item is now as the user wanted it.
    std::optional<QString> unresolvedFailure() const {
        if (!lastFailure_ || isEnabled() == lastFailure_->wantedOn) {
            return std::nullopt;
        }
        return lastFailure_->text;
    }

private:
    std::optional<Failure> lastFailure_;
};
