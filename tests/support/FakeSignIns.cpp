/*
 * Plays the stored logins and logs each fetch, sign-out and browser login in the order they are
 * called. The fetch methods aren't coroutines: they log and then return the scripted call's task,
 * so the entry is there before the caller awaits.
 */
#include "FakeSignIns.h"

namespace {
LimitsResult notLoggedIn() {
    return LimitsResult::failure(ReadError::notLoggedIn(QStringLiteral("Not logged in")));
}
}  // namespace

FakeSignIns::FakeSignIns(Clock& clock, QStringList& log)
    : claudeFetches(clock, notLoggedIn()), codexFetches(clock, notLoggedIn()), log_(log) {}

QCoro::Task<LimitsResult> FakeSignIns::fetchClaudeLoginLimits() {
    log_.append(QStringLiteral("claudeLogin fetch"));
    return claudeFetches.call();
}

void FakeSignIns::signOutClaudeLogin() {
    log_.append(QStringLiteral("claudeLogin signOut"));
    // Only the stored state is cleared; the scripted fetch answers stay as they were.
    claudeStored = false;
    claudeFetchedAt.reset();
}

QCoro::Task<LimitsResult> FakeSignIns::fetchCodexLoginLimits() {
    log_.append(QStringLiteral("codexLogin fetch"));
    return codexFetches.call();
}

void FakeSignIns::signOutCodexLogin() {
    log_.append(QStringLiteral("codexLogin signOut"));
    codexStored = false;
    codexFetchedAt.reset();
}

void FakeSignIns::startBrowserLogin(const QString& toolId, std::function<void()> completion) {
    log_.append(QStringLiteral("browserLogin ") + toolId);
    // The completion runs before this returns, as if the login had finished at once. An empty one
    // is skipped, since calling it would throw.
    if (completion) {
        completion();
    }
}
