#pragma once

#include "model/ReadError.h"

#include <QString>

// Why a website reader has no numbers. The texts name the website that failed, by its fixed
// site label.
struct WebUsageError {
    enum class Kind {
        http,         // the site answered an unexpected status (0: none given)
        notLoggedIn,  // the site says nobody is signed in
        badResponse,  // the answer has a form we don't know
        rateLimited,  // the site asked us to wait
    };
    Kind kind = Kind::badResponse;
    QString site;
    int status = 0;

    static WebUsageError http(QString site, int status) {
        return {Kind::http, std::move(site), status};
    }
    static WebUsageError notLoggedIn(QString site) { return {Kind::notLoggedIn, std::move(site)}; }
    static WebUsageError badResponse(QString site) { return {Kind::badResponse, std::move(site)}; }
    static WebUsageError rateLimited(QString site) { return {Kind::rateLimited, std::move(site)}; }

    QString description() const;
    // notLoggedIn becomes the store's needs-login kind; the others are shown as they are.
    ReadError toReadError() const;
};
