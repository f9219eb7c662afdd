#include "store/UsageStore.h"

#include "model/SiteLabels.h"
#include "model/ToolInfo.h"
#include "platform/Defaults.h"
#include "platform/WithTimeout.h"
#include "readers/WebsiteReader.h"
#include "services/RemoteRules.h"
#include "signin/SignInServices.h"
#include "store/ToolReaders.h"
#include "store/WhenAll.h"

#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <vector>

namespace {

// No read may hold up a refresh longer than this.
constexpr double kReadTimeoutSeconds = 25.0;

const QString kClaudeCodeVia = QStringLiteral("Claude Code");
const QString kCodexAppLabel = QStringLiteral("Codex app");
const QString kExtraUsageBar = QStringLiteral("extra_usage");

// The Antigravity read: its errors travel as text, and it has no via and no login state here.
QCoro::Task<ToolReadResult> readAntigravity(ToolReaders& readers) {
    const LimitsResult result = co_await readers.fetchAntigravity();
    if (result.ok()) {
        co_return ToolReadResult{result.bars, std::nullopt, std::nullopt, false, result.plan};
    }
    co_return ToolReadResult{{}, result.error->text, std::nullopt, false, result.plan};
}

// Runs on the thread pool: touches nothing but its arguments.
QMap<QString, QList<LimitBar>> gatherBars(QList<LimitBar> claude, QList<LimitBar> codex,
                                          QList<LimitBar> gemini, QList<LimitBar> grok,
                                          QList<LimitBar> cursor, bool showCredits) {
    if (!showCredits) {
        claude.removeIf([](const LimitBar& bar) { return bar.id == kExtraUsageBar; });
    }
    return {{ToolIds::claude, claude},
            {ToolIds::codex, codex},
            {ToolIds::gemini, gemini},
            {ToolIds::grok, grok},
            {ToolIds::cursor, cursor}};
}

}  // namespace

void UsageStore::refresh() {
    if (checking_) {
        // However many requests arrive meanwhile, they become one follow-up after the merge.
        refreshAgain_ = true;
        return;
    }
    refreshing_ = true;
    checking_ = true;
    notify();
    // The body starts from the event loop rather than inside the caller, so a refresh asked for
    // during construction or from a setter never merges before its caller has finished.
    QMetaObject::invokeMethod(
        this, [this, providers = providers_] { refreshAll(providers); }, Qt::QueuedConnection);
}

QCoro::Task<> UsageStore::refreshAll(Providers providers) {
    QPointer<UsageStore> self(this);

    // Not awaited: off switches it brings apply from the next snapshot on.
    services_.remoteRules.check(false);

    const ClaudeSource claudeSource = claudeSource_;
    QSet<QString> paused = pausedTools_;
    paused.unite(services_.remoteRules.off());
    const ToolSource codexSource = source(ToolIds::codex);
    const ToolSource grokSource = source(ToolIds::grok);
    const ToolSource cursorSource = source(ToolIds::cursor);
    const bool hasGemini = std::any_of(providers.cbegin(), providers.cend(),
                                       [](const auto& p) { return p->id() == ToolIds::gemini; });
    const bool readGemini = hasGemini && !paused.contains(ToolIds::gemini);
    const ReadGenerations::Snapshot started = generations_.snapshot();

    std::vector<QCoro::Task<ToolReadResult>> reads;
    reads.push_back(fetchTool(ToolIds::claude, paused, ToolSource::automatic, claudeSource, false));
    reads.push_back(fetchTool(ToolIds::codex, paused, codexSource, claudeSource, false));
    reads.push_back(fetchTool(ToolIds::grok, paused, grokSource, claudeSource, false));
    reads.push_back(fetchTool(ToolIds::cursor, paused, cursorSource, claudeSource, false));
    reads.push_back(
        fetchTool(ToolIds::gemini, paused, ToolSource::automatic, claudeSource, readGemini));
    const QList<ToolReadResult> results = co_await whenAll(std::move(reads));
    if (!self) {
        co_return;
    }
    const ToolReadResult& claude = results.at(0);
    const ToolReadResult& codex = results.at(1);
    const ToolReadResult& grok = results.at(2);
    const ToolReadResult& cursor = results.at(3);
    const ToolReadResult& gemini = results.at(4);

    const QSet<QString> dropped = generations_.movedSince(started);
    const auto barsOf = [&dropped](const QString& toolId, const ToolReadResult& result) {
        return dropped.contains(toolId) ? QList<LimitBar>() : result.bars;
    };

    // Before the login state: a tool found logged out loses the plan its read may have named.
    const QList<std::pair<QString, const ToolReadResult*>> plans{{ToolIds::claude, &claude},
                                                                 {ToolIds::codex, &codex},
                                                                 {ToolIds::grok, &grok},
                                                                 {ToolIds::cursor, &cursor},
                                                                 {ToolIds::gemini, &gemini}};
    for (const auto& [toolId, result] : plans) {
        if (!dropped.contains(toolId)) {
            plans_.record(toolId, result->plan);
        }
    }
    applyLoginState(claude, codex, grok, cursor, dropped);

    // Read here, on the main thread: the settings suite is not shared with the pool.
    const bool showCredits =
        env_.defaults.boolean(QStringLiteral("showClaudeCredits")).value_or(true);
    const QMap<QString, QList<LimitBar>> barsByTool = co_await QtConcurrent::run(
        gatherBars, barsOf(ToolIds::claude, claude), barsOf(ToolIds::codex, codex),
        barsOf(ToolIds::gemini, gemini), barsOf(ToolIds::grok, grok),
        barsOf(ToolIds::cursor, cursor), showCredits);
    if (!self) {
        co_return;
    }

    buildReports(claude, codex, grok, cursor, gemini, barsByTool, paused, dropped);
    countTokens(providers);
}

QCoro::Task<ToolReadResult> UsageStore::fetchTool(QString toolId, QSet<QString> paused,
                                                  ToolSource source, ClaudeSource claudeSource,
                                                  bool readGemini) {
    Clock& clock = env_.clock;
    if (toolId == ToolIds::gemini) {
        if (!readGemini) {
            co_return ToolReadResult::empty();
        }
        co_return co_await withTimeout(clock, kReadTimeoutSeconds, ToolReadResult::timedOut(),
                                       readAntigravity(services_.readers), this);
    }
    if (paused.contains(toolId)) {
        co_return ToolReadResult::empty();
    }
    QCoro::Task<ToolReadResult> read =
        toolId == ToolIds::claude
            ? refreshClaude(claudeSource)
            : readWebsiteTool(
                  toolId, source,
                  toolId == ToolIds::codex ? std::optional<QString>(kCodexAppLabel) : std::nullopt);
    // Ends with the store too: a read that never answers would otherwise keep the whole
    // refresh waiting after its store has gone.
    co_return co_await withTimeout(clock, kReadTimeoutSeconds, ToolReadResult::timedOut(),
                                   std::move(read), this);
}

// The reads below may outlive the refresh that started them (a read cut off by the time-out runs
// on), so after their first wait they use only their arguments, the readers and the sign-ins,
// never the store. Those outlive the store but not its reads: once the store has gone (the
// application quits), a read stops at its next wait.

QCoro::Task<ToolReadResult> UsageStore::refreshClaude(ClaudeSource source) {
    ToolReaders& readers = services_.readers;
    switch (source) {
        case ClaudeSource::website:
            co_return co_await readClaudeWebsite();
        case ClaudeSource::claudeCode: {
            const LimitsResult official = co_await readers.fetchClaudeOfficial(false);
            if (official.ok()) {
                co_return ToolReadResult{official.bars, std::nullopt, kClaudeCodeVia, false,
                                         official.plan};
            }
            co_return ToolReadResult{
                {}, official.error->text, kClaudeCodeVia, false, official.plan};
        }
        case ClaudeSource::automatic:
            break;
    }

    const QPointer<UsageStore> self(this);
    ToolReadResult website = co_await readClaudeWebsite();
    if (!website.bars.isEmpty() || !self) {
        co_return website;
    }
    // Silent: the automatic source must never make the keyring ask for a password.
    const LimitsResult official = co_await readers.fetchClaudeOfficial(true);
    const std::optional<QString> plan = laterPlan(website.plan, official.plan);
    if (official.ok()) {
        co_return ToolReadResult{official.bars, std::nullopt, kClaudeCodeVia, false, plan};
    }
    if (official.error->kind != ReadError::Kind::noLogin && website.needsLogin) {
        co_return ToolReadResult{{}, official.error->text, kClaudeCodeVia, false, plan};
    }
    website.plan = plan;
    co_return website;
}

QCoro::Task<ToolReadResult> UsageStore::readWebsiteTool(QString toolId, ToolSource source,
                                                        std::optional<QString> appLabel) {
    ToolReaders& readers = services_.readers;
    SignInServices& signIn = services_.signIn;
    std::optional<QString> savedError;
    std::optional<QString> plan;
    bool savedNeedsLogin = false;
    bool websiteNext = source != ToolSource::local;
    const QPointer<UsageStore> self(this);

    if (toolId == ToolIds::codex && source != ToolSource::local) {
        co_await signIn.loadStoredLogins();
        if (!self) {
            co_return ToolReadResult::empty();
        }
    }
    if (toolId == ToolIds::codex && source != ToolSource::local && signIn.hasCodexLogin()) {
        const LimitsResult own = co_await signIn.fetchCodexLoginLimits();
        plan = own.plan;
        if (own.ok()) {
            co_return ToolReadResult{own.bars, std::nullopt, SiteLabels::chatgpt, false, plan};
        }
        if (!self) {
            co_return ToolReadResult::empty();
        }
        if (own.error->kind == ReadError::Kind::notLoggedIn) {
            // The service no longer accepts the stored sign-in: drop it and read the website.
            signIn.signOutCodexLogin();
        } else {
            savedError = own.error->text;
            if (source == ToolSource::website) {
                co_return ToolReadResult{{}, savedError, std::nullopt, false, plan};
            }
            websiteNext = false;
        }
    }

    if (websiteNext) {
        WebsiteReader* reader = readers.website(toolId);
        if (reader == nullptr) {
            if (source == ToolSource::website) {
                co_return ToolReadResult{{}, std::nullopt, std::nullopt, false, plan};
            }
        } else {
            const LimitsResult web = co_await reader->fetch();
            if (!self) {
                co_return ToolReadResult::empty();
            }
            plan = laterPlan(plan, web.plan);
            if (web.ok()) {
                co_return ToolReadResult{web.bars, std::nullopt, reader->site(), false, plan};
            }
            if (web.error->kind == ReadError::Kind::notLoggedIn) {
                savedError = std::nullopt;
                savedNeedsLogin = true;
            } else {
                savedError = web.error->text;
                savedNeedsLogin = false;
            }
            if (source == ToolSource::website) {
                co_return ToolReadResult{{}, savedError, std::nullopt, savedNeedsLogin, plan};
            }
        }
    }

    if (appLabel) {
        LimitsResult local = co_await readers.fetchCodexLocal();
        plan = laterPlan(plan, local.plan);
        if (!local.bars.isEmpty()) {
            co_return ToolReadResult{std::move(local.bars), std::nullopt, appLabel, false, plan};
        }
    }
    co_return ToolReadResult{{}, savedError, std::nullopt, savedNeedsLogin, plan};
}
