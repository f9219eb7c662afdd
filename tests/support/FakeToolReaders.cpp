/*
 * Gives each source of a refresh a scripted answer and writes its calls to one shared log, from
 * which reads counts. Claude's website is a member of its own, while the other sites live in
 * websites_ under their tool id. The log is held by reference and has to outlive this object.
 */
#include "FakeToolReaders.h"

#include "model/SiteLabels.h"

#include <algorithm>

FakeToolReaders::FakeToolReaders(Clock& clock, QStringList& log)
    : official(clock,
               LimitsResult::failure(ReadError{ReadError::Kind::noLogin,
                                               QStringLiteral("Claude Code isn't signed in")})),
      claude(QStringLiteral("claude"), SiteLabels::claude, clock, log),
      codexLocal(clock, {}),
      antigravity(clock, LimitsResult::success({fakeBar(QStringLiteral("gemini-session"), 30)})),
      log_(log) {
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
    // The entry keeps the silent flag, so a test can tell a background read from one that may
    // prompt.
    log_.append(silent ? QStringLiteral("official(silent)") : QStringLiteral("official(prompt)"));
    return official.call();
}

WebsiteReader* FakeToolReaders::website(const QString& toolId) {
    // An unknown or removed id yields a null pointer from the map, and so nullptr here. "claude"
    // is such an id, as its reader isn't in the map.
    return websites_.value(toolId).get();
}

void FakeToolReaders::removeWebsite(const QString& toolId) {
    // Kept alive: a read still running may hold it.
    removed_.append(websites_.take(toolId));
}

void FakeToolReaders::setDefaults(const LimitsResult& result) {
    // codexLocal is left out and keeps its own default. Sites already removed aren't reached
    // either.
    official.setDefault(result);
    claude.fetches.setDefault(result);
    for (const std::shared_ptr<FakeWebsiteReader>& site : std::as_const(websites_)) {
        site->fetches.setDefault(result);
    }
    antigravity.setDefault(result);
}

int FakeToolReaders::reads() const {
    // Entries have to match in full, so other users of the log don't count: "official(silent)",
    // "codex local" and "browserLogin grok" give 2. Site names are taken from the readers present
    // now, so a removed site's fetches drop out of the count.
    QStringList asked{QStringLiteral("official(silent)"), QStringLiteral("official(prompt)"),
                      QStringLiteral("codex local"), QStringLiteral("antigravity"),
                      claude.site() + QStringLiteral(" fetch")};
    for (const std::shared_ptr<FakeWebsiteReader>& site : std::as_const(websites_)) {
        asked.append(site->site() + QStringLiteral(" fetch"));
    }
    return int(std::count_if(log_.cbegin(), log_.cend(),
                             [&](const QString& entry) { return asked.contains(entry); }));
}

QCoro::Task<LimitsResult> FakeToolReaders::fetchCodexLocal() {
    log_.append(QStringLiteral("codex local"));
    return codexLocal.call();
}

QCoro::Task<LimitsResult> FakeToolReaders::fetchAntigravity() {
    log_.append(QStringLiteral("antigravity"));
    return antigravity.call();
}
