#pragma once

#include "model/ReadError.h"

#include <QByteArray>
#include <QString>

// Why a Claude usage request brought no bars, with the text the user sees. Shared by Claude
// Code's endpoint reader and the requests made with the application's own Claude sign-in.
struct OfficialUsageError {
    enum class Kind {
        http,         // any status but 200, 401 and 429; 0 when the answer wasn't HTTP
        rateLimited,  // 429, with the wait the server asked for
        noLogin,      // no usable Claude Code credentials
        expired,      // 401, also after reading the credentials afresh
        badResponse,  // not a JSON object, or no limit could be read from it
        passedOn,     // a transport or JSON error, shown with its own text
    };
    Kind kind = Kind::badResponse;
    int status = 0;     // http
    double wait = 0;    // rateLimited: seconds
    QString otherText;  // passedOn

    static OfficialUsageError http(int status) { return {Kind::http, status, 0, {}}; }
    static OfficialUsageError rateLimited(double wait) { return {Kind::rateLimited, 0, wait, {}}; }
    static OfficialUsageError noLogin() { return {Kind::noLogin, 0, 0, {}}; }
    static OfficialUsageError expired() { return {Kind::expired, 0, 0, {}}; }
    static OfficialUsageError badResponse() { return {Kind::badResponse, 0, 0, {}}; }
    static OfficialUsageError passedOn(QString text) {
        return {Kind::passedOn, 0, 0, std::move(text)};
    }

    // The longest wait we honour, whatever the server asks: numbers are never held back for
    // more than an hour.
    static constexpr double kLongestWait = 3600;

    // The wait of a 429 from its Retry-After header: a plain decimal number of seconds (no
    // white space, no date), 600 when missing or not such a number. Never NaN; at most
    // kLongestWait; a negative number stays negative (the minimum wait is applied by the
    // caller and by the text).
    static double retryAfterSeconds(const QByteArray& header);
    // How long nothing is asked after a 429 with `wait`: at least 300 s, at most kLongestWait.
    static double backOffSeconds(double wait);

    QString description() const;
    // As the store takes it: noLogin keeps its own kind.
    ReadError toReadError() const;
};
