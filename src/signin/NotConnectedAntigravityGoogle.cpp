/*
 * Ends every quota fetch at once with the not-running error, sending no request.
 */
#include "signin/NotConnectedAntigravityGoogle.h"

#include "readers/antigravity/GeminiError.h"

QCoro::Task<AntigravityGoogle::Quota> NotConnectedAntigravityGoogle::fetchQuota() {
    co_return Quota{{}, std::nullopt, GeminiError::notRunning().readError()};
}
