/*
 * Turns a failed usage request into a wait in seconds and a text for the user. The text and the
 * actual delay both go through backOffSeconds, so they agree.
 */
#include "readers/claude/OfficialUsageError.h"

#include "readers/DecimalNumber.h"

#include <algorithm>
#include <cmath>

// A value that isn't a plain number, such as an HTTP date, gives 600; short waits pass unchanged
// and are raised later by backOffSeconds.
double OfficialUsageError::retryAfterSeconds(const QByteArray& header) {
    const auto seconds = DecimalNumber::parse(QString::fromLatin1(header));
    if (!seconds) {
        return 600;
    }
    // Too large for a double reads as infinity: as long a wait as we ever keep.
    return std::min(*seconds, kLongestWait);
}

double OfficialUsageError::backOffSeconds(double wait) {
    // std::clamp would let NaN through, and callers convert the result to an integer.
    if (std::isnan(wait)) {
        return 600;
    }
    return std::clamp(wait, 300.0, kLongestWait);
}

QString OfficialUsageError::description() const {
    switch (kind) {
        case Kind::http:
            return QStringLiteral("Server error %1").arg(status);
        case Kind::rateLimited: {
            // Rounds down after clamping: 450 s reads as 7 min, 30 s as 5.
            const auto minutes = static_cast<qint64>(std::floor(backOffSeconds(wait) / 60));
            return QStringLiteral("Claude asked to wait — retrying in %1 min").arg(minutes);
        }
        case Kind::noLogin:
            return QStringLiteral("Not logged in to Claude Code");
        case Kind::expired:
            return QStringLiteral("Login expired — run `claude` in Terminal once, then Refresh");
        case Kind::badResponse:
            return QStringLiteral("Unexpected response");
        case Kind::passedOn:
            return otherText;
    }
    return {};
}

ReadError OfficialUsageError::toReadError() const {
    return ReadError{kind == Kind::noLogin ? ReadError::Kind::noLogin : ReadError::Kind::other,
                     description()};
}
