/*
 * Stands in for the sign-ins, alerts, diagnostics, remote rules and usage sync around the store.
 * Calls append a word to the shared log or their arguments to a list, then answer at once or
 * through a ScriptedCall that a test controls.
 */
#include "FakeStoreServices.h"

namespace {
LimitsResult notLoggedIn() {
    return LimitsResult::failure(ReadError::notLoggedIn(QStringLiteral("Not logged in")));
}
}  // namespace

// Both scripted fetches start with the failure as their default answer. The log is held by
// reference, so entries of several fakes end up in one order.
FakeSignIns::FakeSignIns(Clock& clock, QStringList& log)
    : claudeFetches(clock, notLoggedIn()), codexFetches(clock, notLoggedIn()), log_(log) {}

QCoro::Task<LimitsResult> FakeSignIns::fetchClaudeLoginLimits() {
    log_.append(QStringLiteral("claudeLogin fetch"));
    return claudeFetches.call();
}

void FakeSignIns::signOutClaudeLogin() {
    // Signing out also clears the fetch time, so the fake does not report one for a sign-in that
    // is gone.
    log_.append(QStringLiteral("claudeLogin signOut"));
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
    // Calling an empty std::function throws. The completion runs before this function returns, and
    // the stored flags stay as the test set them.
    if (completion) {
        completion();
    }
}

void RecordingAlerts::evaluate(const QList<ProviderReport>& reports) {
    log_.append(QStringLiteral("alerts"));
    evaluated.append(reports);
}

void RecordingDiagnostics::record(const QString& toolId, std::optional<FailureKind> failure) {
    outcomes.append(toolId + QLatin1Char(' ') + (failure ? word(*failure) : QStringLiteral("ok")));
}

QCoro::Task<> RecordingDiagnostics::uploadIfDue(QSet<QString> connected) {
    log_.append(QStringLiteral("diagnostics upload"));
    uploads.append(connected);
    co_return;
}

QCoro::Task<> FakeRemoteRules::check(bool force) {
    checks.append(force);
    co_return;
}

QString FakeRemoteRules::message(const QString& toolId) const {
    // Without a message set for the tool, the text is built from its id.
    return messages.value(toolId, toolId + QStringLiteral(" is being fixed — numbers paused"));
}

QCoro::Task<std::optional<QString>> FakeUsageSync::upload(QList<SyncedUsage> records) {
    uploads.append(records);
    co_return std::nullopt;
}
