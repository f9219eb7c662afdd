#pragma once

#include "model/ReadError.h"

#include <QString>

// Why the Antigravity numbers could not be read. The Google quota fetch of the sign-in fails
// with the same errors. The texts are shown as they stand; the settings window shows the
// notRunning text as its own fallback status, so the two must stay identical.
class GeminiError {
public:
    enum class Kind { http, notRunning, badResponse };

    static GeminiError http(int status) { return GeminiError(Kind::http, status); }
    static GeminiError notRunning() { return GeminiError(Kind::notRunning, 0); }
    static GeminiError badResponse() { return GeminiError(Kind::badResponse, 0); }
    // From the status of the language server's last answer: 0 (no HTTP answer) means the server
    // isn't there, anything else is an HTTP failure.
    static GeminiError fromStatus(int status) { return status == 0 ? notRunning() : http(status); }

    Kind kind() const { return kind_; }
    int status() const { return status_; }
    QString description() const;
    ReadError readError() const { return ReadError::other(description()); }

    friend bool operator==(const GeminiError&, const GeminiError&) = default;

private:
    GeminiError(Kind kind, int status) : kind_(kind), status_(status) {}

    Kind kind_;
    int status_;
};
