#pragma once

#include "model/LimitsResult.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// A reader that reads a tool's limits from its website in a hidden page, as the store sees it.
// All calls on the main thread.
class WebsiteReader {
public:
    virtual ~WebsiteReader() = default;

    virtual QString toolId() const = 0;
    // The site label (host name shown to the user and used as the "via" of its numbers).
    virtual QString site() const = 0;

    // The current limits; within the reader's waiting time its cached bars, without a request.
    virtual QCoro::Task<LimitsResult> fetch() = 0;
    // Reloads the hidden page (after a first not-logged-in answer).
    virtual void reload() = 0;
    // Removes the site's website data and reloads; completes when done.
    virtual QCoro::Task<> logOut() = 0;
    // When the last successful answer arrived.
    virtual std::optional<QDateTime> fetchedAt() const = 0;
    // Opens the login window; `onLoggedIn` runs once when the sign-in is verified.
    virtual void showLogin(std::function<void()> onLoggedIn) = 0;
    // Puts a sign-in cookie of the site into the shared web profile and waits until the profile
    // has it; false when it couldn't. A reader without a web profile keeps none.
    virtual QCoro::Task<bool> storeSessionCookie(QNetworkCookie cookie) {
        Q_UNUSED(cookie);
        co_return false;
    }
};
