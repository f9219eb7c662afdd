/*
 * Turns the error kind into the sentence shown to the user; an HTTP status of 503 reads
 * "Antigravity error 503", and badResponse leaves the switch for the last text.
 */
#include "readers/antigravity/GeminiError.h"

QString GeminiError::description() const {
    switch (kind_) {
        case Kind::http:
            return QStringLiteral("Antigravity error ") + QString::number(status_);
        case Kind::notRunning:
            return QStringLiteral("Open Antigravity to update Gemini");
        case Kind::badResponse:
            break;
    }
    return QStringLiteral(
        u"Antigravity changed \u2014 we're on it. Numbers return after an app update.");
}
