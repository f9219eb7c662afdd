/*
 * Stands in for a website page by logging each call before acting on it, so that readers sharing
 * one log show the order of calls between them.
 */
#include "FakeWebsiteReader.h"

LimitBar fakeBar(const QString& id, double percent) {
    LimitBar bar;
    bar.id = id;
    bar.label = id;
    bar.percent = percent;
    return bar;
}

// The log is held by reference and must outlive the reader. Fetches start out with one bar,
// "primary" at 20 percent.
FakeWebsiteReader::FakeWebsiteReader(QString toolId, QString site, Clock& clock, QStringList& log)
    : fetches(clock, LimitsResult::success({fakeBar(QStringLiteral("primary"), 20)})),
      logOuts(clock, true),
      toolId_(std::move(toolId)),
      site_(std::move(site)),
      log_(log) {}

QCoro::Task<LimitsResult> FakeWebsiteReader::fetch() {
    log_.append(site_ + QStringLiteral(" fetch"));
    return fetches.call();
}

void FakeWebsiteReader::reload() {
    log_.append(site_ + QStringLiteral(" reload"));
}

QCoro::Task<> FakeWebsiteReader::logOut() {
    log_.append(site_ + QStringLiteral(" logOut"));
    co_await logOuts.call();
}

void FakeWebsiteReader::showLogin(std::function<void()> onLoggedIn) {
    log_.append(site_ + QStringLiteral(" showLogin"));
    // The callback is only kept; the login counts as done when the test runs it.
    loginCallback = std::move(onLoggedIn);
}
