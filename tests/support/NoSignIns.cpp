/*
 * Answers both login fetches with the same failure and passes a browser login on to the opener
 * given at construction.
 */
#include "NoSignIns.h"

namespace {

QCoro::Task<LimitsResult> notLoggedIn() {
    co_return LimitsResult::failure(ReadError::notLoggedIn(QStringLiteral("Not logged in")));
}

}  // namespace

NoSignIns::NoSignIns(LoginWindowOpener openLoginWindow)
    : openLoginWindow_(std::move(openLoginWindow)) {}

QCoro::Task<LimitsResult> NoSignIns::fetchClaudeLoginLimits() {
    return notLoggedIn();
}

QCoro::Task<LimitsResult> NoSignIns::fetchCodexLoginLimits() {
    return notLoggedIn();
}

void NoSignIns::startBrowserLogin(const QString& toolId, std::function<void()> completion) {
    // The opener gets a copy of the completion, so it is still there to run below when the opener
    // declines.
    if (openLoginWindow_ && openLoginWindow_(toolId, completion)) {
        return;
    }
    if (completion) {
        completion();
    }
}
