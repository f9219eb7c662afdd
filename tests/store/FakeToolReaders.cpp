/*
 * Supplies the store with scripted readers for websites, Claude Code, the Codex app and
 * Antigravity. Each call first adds its line to the shared log and then hands over to a
 * ScriptedCall, so the log shows the order in which reads were started, not the order in which
 * they finished.
 */
#include "FakeToolReaders.h"

#include "model/SiteLabels.h"

// The label repeats the id, and the fields not set here keep their defaults, so bars built from
// equal arguments can be compared in expectations.
LimitBar fakeBar(const QString& id, double percent) {
    LimitBar bar;
    bar.id = id;
    bar.label = id;
    bar.percent = percent;
    return bar;
}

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
    // Waiting here keeps the log-out unfinished until the scripted call answers. The bool it
    // yields is not used.
    co_await logOuts.call();
}

void FakeWebsiteReader::showLogin(std::function<void()> onLoggedIn) {
    log_.append(site_ + QStringLiteral(" showLogin"));
    // The callback is kept and not called, so the login stays open until the test invokes it. A
    // second call replaces the first callback.
    loginCallback = std::move(onLoggedIn);
}

FakeToolReaders::FakeToolReaders(Clock& clock, QStringList& log)
    : official(clock, LimitsResult{{},
                                   ReadError{ReadError::Kind::noLogin,
                                             QStringLiteral("Claude Code isn't signed in")}}),
      claude(QStringLiteral("claude"), SiteLabels::claude, clock, log),
      codexLocal(clock, {}),
      antigravity(clock, LimitsResult::success({fakeBar(QStringLiteral("gemini-session"), 30)})),
      log_(log) {
    // Replaces the general website default of "primary" at 20 percent, so Claude's page answers
    // with "five_hour" at 10 percent.
    claude.fetches.setDefault(LimitsResult::success({fakeBar(QStringLiteral("five_hour"), 10)}));
    websites_.insert(QStringLiteral("codex"),
                     std::make_shared<FakeWebsiteReader>(QStringLiteral("codex"),
                                                         SiteLabels::chatgpt, clock, log));
    websites_.insert(
        QStringLiteral("grok"),
        std::make_shared<FakeWebsiteReader>(QStringLiteral("grok"), SiteLabels::grok, clock, log));
    websites_.insert(QStringLiteral("cursor"),
                     std::make_shared<FakeWebsiteReader>(QStringLiteral("cursor"),
                                                         SiteLabels::cursor, clock, log));
}

FakeToolReaders::~FakeToolReaders() = default;

QCoro::Task<LimitsResult> FakeToolReaders::fetchClaudeOfficial(bool silent) {
    log_.append(silent ? QStringLiteral("official(silent)") : QStringLiteral("official(prompt)"));
    return official.call();
}

WebsiteReader* FakeToolReaders::website(const QString& toolId) {
    // An unknown or removed id yields an empty shared_ptr and therefore nullptr. The pointer is
    // not an owning one; the fake keeps the page alive.
    return websites_.value(toolId).get();
}

// Moves the page from the map to `removed_`, so lookups stop finding it while pointers handed out
// earlier stay valid until this object is destroyed.
void FakeToolReaders::removeWebsite(const QString& toolId) {
    // Kept alive: a read still running may hold it.
    removed_.append(websites_.take(toolId));
}

QCoro::Task<QList<LimitBar>> FakeToolReaders::fetchCodexLocal() {
    log_.append(QStringLiteral("codex local"));
    return codexLocal.call();
}

QCoro::Task<LimitsResult> FakeToolReaders::fetchAntigravity() {
    log_.append(QStringLiteral("antigravity"));
    return antigravity.call();
}
