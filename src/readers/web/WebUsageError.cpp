/*
 * Turns the reason a website reader failed into the text to show and the error kind to store.
 */
#include "readers/web/WebUsageError.h"

QString WebUsageError::description() const {
    switch (kind) {
        case Kind::http:
            return site + QStringLiteral(" error ") + QString::number(status);
        case Kind::notLoggedIn:
            return QStringLiteral("Not logged in to ") + site;
        case Kind::badResponse:
            return QStringLiteral(
                "The website changed \u2014 we're on it. Numbers return after an app update.");
        case Kind::rateLimited:
            return site + QStringLiteral(" asked to wait");
    }
    // Reached only if kind holds a value outside the enum. Without a default case, compilers can
    // warn when a new kind lacks a text.
    return {};
}

ReadError WebUsageError::toReadError() const {
    // The only kind that stays distinguishable after the conversion; the rest differ by their text
    // alone.
    if (kind == Kind::notLoggedIn) {
        return ReadError::notLoggedIn(description());
    }
    return ReadError::other(description());
}
