#include "store/UsageStore.h"

#include "model/SiteLabels.h"
#include "model/ToolInfo.h"
#include "readers/WebsiteReader.h"
#include "services/AlertService.h"
#include "services/Diagnostics.h"
#include "services/RemoteRules.h"
#include "signin/SignInServices.h"
#include "store/SavedNumbers.h"
#include "store/ToolReaders.h"
#include "store/UsageHistory.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

const QString kNotLoggedIn = QStringLiteral("Not logged in");
const QString kClaudeCodeVia = QStringLiteral("Claude Code");

// The time a website reader's numbers were fetched, when they are the ones this refresh got.
// Readers answer from their caches for a while, so this can be older than the merge.
std::optional<QDateTime> websiteFetchTime(ToolReaders& readers, const QString& toolId,
                                          const std::optional<QString>& via) {
    if (!via) {
        return std::nullopt;
    }
    WebsiteReader* reader = readers.website(toolId);
    if (reader == nullptr || reader->site() != *via) {
        return std::nullopt;
    }
    return reader->fetchedAt();
}

std::optional<QDateTime> claudeFetchTime(ToolReaders& readers, SignInServices& signIn,
                                         const std::optional<QString>& via) {
    if (via == SiteLabels::claude) {
        if (const auto own = signIn.claudeLoginFetchedAt()) {
            return own;
        }
        return readers.claudeWebsite().fetchedAt();
    }
    if (via == kClaudeCodeVia) {
        return readers.claudeOfficialFetchedAt();
    }
    return std::nullopt;
}

std::optional<QDateTime> codexFetchTime(ToolReaders& readers, SignInServices& signIn,
                                        const std::optional<QString>& via) {
    if (via == SiteLabels::chatgpt && signIn.hasCodexLogin()) {
        return signIn.codexLoginFetchedAt();
    }
    return websiteFetchTime(readers, ToolIds::codex, via);
}

}  // namespace

void UsageStore::applyLoginState(const ToolReadResult& claude, const ToolReadResult& codex,
                                 const ToolReadResult& grok, const ToolReadResult& cursor,
                                 const QSet<QString>& dropped) {
    // A confirmed logged-out tool loses its numbers everywhere, not just on screen: its saved
    // bars and plan would otherwise come back at the next start.
    const auto dropNumbers = [this](const QString& toolId) {
        if (!report(toolId)) {
            return;
        }
        emptyLimits(toolId);
        forgetSavedLimits(toolId);
        plans_.remove(toolId);
    };

    // A read that lost its right to land says nothing about the login either.
    if (!dropped.contains(ToolIds::claude)) {
        claudeVia_ = claude.via;
        claudeNeedsLogin_ = confirmLoggedOut(ToolIds::claude, claude.needsLogin);
        if (claudeNeedsLogin_) {
            dropNumbers(ToolIds::claude);
        }
    }

    QList<std::pair<QString, const ToolReadResult*>> web{
        {ToolIds::codex, &codex}, {ToolIds::grok, &grok}, {ToolIds::cursor, &cursor}};
    web.removeIf([&dropped](const auto& entry) { return dropped.contains(entry.first); });
    for (const auto& [toolId, result] : web) {
        if (result->via) {
            sourceVia_.insert(toolId, *result->via);
        } else {
            sourceVia_.remove(toolId);
        }
    }
    for (const auto& [toolId, result] : web) {
        if (confirmLoggedOut(toolId, result->needsLogin)) {
            webNeedsLogin_.insert(toolId);
            dropNumbers(toolId);
        } else {
            webNeedsLogin_.remove(toolId);
        }
    }
    notify();
}

void UsageStore::buildReports(const ToolReadResult& claude, const ToolReadResult& codex,
                              const ToolReadResult& grok, const ToolReadResult& cursor,
                              const ToolReadResult& gemini,
                              const QMap<QString, QList<LimitBar>>& barsByTool,
                              const QSet<QString>& paused, const QSet<QString>& dropped) {
    ToolReaders& readers = services_.readers;
    SignInServices& signIn = services_.signIn;
    const QDateTime now = env_.clock.now();

    const QMap<QString, std::optional<QDateTime>> fetchTimes{
        {ToolIds::claude, claudeFetchTime(readers, signIn, claude.via)},
        {ToolIds::codex, codexFetchTime(readers, signIn, codex.via)},
        {ToolIds::grok, websiteFetchTime(readers, ToolIds::grok, grok.via)},
        {ToolIds::cursor, websiteFetchTime(readers, ToolIds::cursor, cursor.via)},
    };
    for (auto it = barsByTool.cbegin(); it != barsByTool.cend(); ++it) {
        if (!it->isEmpty()) {
            fetchedAt_.insert(it.key(), fetchTimes.value(it.key()).value_or(now));
        }
    }

    const QMap<QString, std::optional<QString>> errorsByTool{{ToolIds::codex, codex.error},
                                                             {ToolIds::grok, grok.error},
                                                             {ToolIds::cursor, cursor.error}};
    const QSet<QString> off = services_.remoteRules.off();
    QMap<QString, QDateTime> successes = saved_->lastSuccess();
    bool succeeded = false;

    QList<ProviderReport> reports = reports_;
    for (ProviderReport& report : reports) {
        const QString& id = report.id;
        // Its bars are already left out; its error, success and diagnostics are too. Only a
        // remote off switch still applies.
        if (dropped.contains(id) && !off.contains(id)) {
            continue;
        }
        const QList<LimitBar> fresh = barsByTool.value(id);
        if (!fresh.isEmpty()) {
            hadNumbers_.insert(id);
            const QList<LimitBar> marked = markResetBars(fresh, now);
            markRefilled(id, report.limits, marked);
            report.limits = marked;
        }

        if (id == ToolIds::claude) {
            report.limitsError = claude.error;
        } else if (id == ToolIds::gemini) {
            report.limitsError = gemini.error;
        } else if (errorsByTool.contains(id)) {
            report.limitsError = errorsByTool.value(id);
        }

        if (off.contains(id)) {
            report.limits.clear();
            report.limitsError = services_.remoteRules.message(id);
            continue;
        }

        if (!fresh.isEmpty()) {
            successes.insert(id, fetchedAt_.value(id, now));
            succeeded = true;
            lastError_.remove(id);
            if (!paused.contains(id)) {
                services_.diagnostics.record(id, std::nullopt);
            }
        } else if (needsLogin(id)) {
            lastError_.insert(id, kNotLoggedIn);
            if (!paused.contains(id)) {
                services_.diagnostics.record(id, Diagnostics::FailureKind::login);
            }
        } else if (report.limitsError) {
            lastError_.insert(id, *report.limitsError);
            if (!paused.contains(id)) {
                services_.diagnostics.record(id, Diagnostics::errorKind(report.limitsError, false));
            }
        }
    }
    reports_ = reports;
    if (succeeded) {
        setLastSuccess(successes);
    }
    notify();

    endSingleFlight();

    // A tool switched off remotely shows no numbers, so none of its bars may reach the saved
    // numbers or the cloud copy either (its read may have brought some before the switch).
    QMap<QString, QList<LimitBar>> shown = barsByTool;
    for (const QString& toolId : off) {
        if (shown.contains(toolId)) {
            shown[toolId].clear();
        }
    }
    runAfterEffects(shown);
}

void UsageStore::endSingleFlight() {
    const QDateTime now = env_.clock.now();
    updated_ = now;
    lastChecked_ = now;
    checking_ = false;
    if (refreshAgain_) {
        refreshAgain_ = false;
        env_.clock.callAfter(2.0, this, [this] { refresh(); });
    }
    refreshing_ = false;
    notify();
}

void UsageStore::runAfterEffects(const QMap<QString, QList<LimitBar>>& bars) {
    const auto probe = [this, &bars](AfterEffect effect) {
        if (afterEffectProbe_) {
            afterEffectProbe_(effect, bars);
        }
    };
    probe(AfterEffect::saveLimits);
    saveLimits(bars);
    probe(AfterEffect::pushToCloud);
    pushToICloud(bars, claudeVia_);
    probe(AfterEffect::alerts);
    services_.alerts.evaluate(reports_);
    probe(AfterEffect::history);
    history().record(reports_);
    probe(AfterEffect::widgets);
    reloadWidgetsIfNeeded();

    const QMap<QString, QDateTime> recent = recentSuccesses(saved_->lastSuccess());
    const QSet<QString> connected(recent.keyBegin(), recent.keyEnd());
    probe(AfterEffect::diagnosticsUpload);
    // Not awaited: the upload reports nothing back and must not hold up the merge.
    services_.diagnostics.uploadIfDue(connected);
}

void UsageStore::countTokens(Providers providers) {
    if (counting_) {
        // An earlier count still reads the logs; the reports keep their totals until a later
        // refresh finds it done. Counts never pile up behind frequent refreshes.
        return;
    }
    counting_ = true;
    // Taken here rather than on the pool: the clock belongs to the main thread.
    const QDateTime now = env_.clock.now();
    QFuture<QList<ProviderReport>> counting = QtConcurrent::run([providers, now] {
        QList<ProviderReport> counted;
        for (const auto& provider : providers) {
            counted.append(ProviderReport::fromEntries(*provider, now));
        }
        return counted;
    });
    // The watcher belongs to the store: a count that ends after the store is gone is dropped.
    auto* watcher = new QFutureWatcher<QList<ProviderReport>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        applyReports(watcher->result());
    });
    watcher->setFuture(counting);
    count_ = counting;
}

void UsageStore::applyReports(const QList<ProviderReport>& counted) {
    for (ProviderReport report : counted) {
        const auto it =
            std::find_if(reports_.begin(), reports_.end(),
                         [&report](const ProviderReport& r) { return r.id == report.id; });
        if (it == reports_.end()) {
            continue;
        }
        // The merge owns the limits and their error text; the count brings only token totals.
        report.limits = it->limits;
        report.limitsError = it->limitsError;
        *it = report;
    }
    counting_ = false;
    notify();
}
