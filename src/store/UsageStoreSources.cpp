#include "store/UsageStore.h"

#include "model/SiteLabels.h"
#include "model/ToolInfo.h"
#include "readers/WebsiteReader.h"
#include "signin/SignInServices.h"
#include "store/ToolReaders.h"

#include <QPointer>

namespace {

// The hidden page a tool is read from, if it has one.
WebsiteReader* websiteReader(ToolReaders& readers, const QString& toolId) {
    if (toolId == ToolIds::claude) {
        return &readers.claudeWebsite();
    }
    return readers.website(toolId);
}

}  // namespace

ToolSource UsageStore::source(const QString& toolId) const {
    const auto it = toolSources_.constFind(toolId);
    if (it == toolSources_.constEnd()) {
        return ToolSource::automatic;
    }
    return SettingsEnums::toolSourceFromRaw(*it).value_or(ToolSource::automatic);
}

void UsageStore::setSource(ToolSource source, const QString& toolId) {
    QMap<QString, QString> sources = toolSources_;
    sources.insert(toolId, SettingsEnums::rawValue(source));
    // The assignment writes "toolSources" and starts the refresh that reads the new source.
    setToolSources(sources);
    // The old source's numbers disappear until that refresh brings the new ones.
    emptyLimits(toolId);
}

std::optional<QString> UsageStore::via(const QString& toolId) const {
    if (toolId == ToolIds::claude) {
        return claudeVia_;
    }
    const auto it = sourceVia_.constFind(toolId);
    if (it == sourceVia_.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

bool UsageStore::needsLogin(const QString& toolId) const {
    if (toolId == ToolIds::claude) {
        return claudeNeedsLogin_;
    }
    return webNeedsLogin_.contains(toolId);
}

bool UsageStore::confirmLoggedOut(const QString& toolId, bool loggedOut) {
    if (!loggedOut) {
        loggedOutStrikes_.remove(toolId);
        return false;
    }
    if (needsLogin(toolId)) {
        return true;
    }
    const int strikes = loggedOutStrikes_.value(toolId, 0) + 1;
    if (strikes >= 2) {
        loggedOutStrikes_.remove(toolId);
        return true;
    }
    loggedOutStrikes_.insert(toolId, strikes);
    // A single "not logged in" is often a page that went stale: reload it and ask again next
    // time before showing a login card.
    if (WebsiteReader* reader = websiteReader(services_.readers, toolId)) {
        reader->reload();
    }
    return false;
}

void UsageStore::showLogin(const QString& toolId) {
    WebsiteReader* reader = websiteReader(services_.readers, toolId);
    if (reader == nullptr) {
        return;
    }
    QPointer<UsageStore> self(this);
    reader->showLogin([self, toolId] {
        if (self) {
            self->showToolAndRefresh(toolId);
        }
    });
}

void UsageStore::showToolAndRefresh(const QString& toolId) {
    QSet<QString> hidden = hiddenTools_;
    hidden.remove(toolId);
    setHiddenTools(hidden);
    refresh();
}

void UsageStore::onWebLoginFinished(const QString& toolId) {
    QSet<QString> hidden = hiddenTools_;
    hidden.remove(toolId);
    setHiddenTools(hidden);
    loggedOutStrikes_.remove(toolId);
    if (toolId == ToolIds::claude) {
        claudeNeedsLogin_ = false;
    } else {
        webNeedsLogin_.remove(toolId);
    }
    if (WebsiteReader* reader = websiteReader(services_.readers, toolId)) {
        reader->reload();
    }
    notify();
    refresh();
}

QCoro::Task<> UsageStore::logOut(QString toolId) {
    QPointer<UsageStore> self(this);
    ToolReaders& readers = services_.readers;
    SignInServices& signIn = services_.signIn;
    // Reads running now still carry the login being removed; reads started while the website
    // data goes may still find it. Neither may land.
    generations_.advance(toolId);

    if (toolId == ToolIds::claude) {
        signIn.signOutClaudeLogin();
        co_await readers.claudeWebsite().logOut();
    } else {
        if (toolId == ToolIds::codex) {
            signIn.signOutCodexLogin();
        }
        if (WebsiteReader* reader = readers.website(toolId)) {
            co_await reader->logOut();
        }
    }
    if (!self) {
        co_return;
    }
    // Only now, with the website data gone, is it safe to clear numbers and read again.
    generations_.advance(toolId);
    loggedOutStrikes_.remove(toolId);
    forgetSavedLimits(toolId);
    plans_.remove(toolId);
    notify();
    emptyLimits(toolId);
    refresh();
}

QCoro::Task<ToolReadResult> UsageStore::readClaudeWebsite() {
    ToolReaders& readers = services_.readers;
    SignInServices& signIn = services_.signIn;
    const QString& site = SiteLabels::claude;

    std::optional<QString> plan;
    // The sign-ins and readers live as long as the store, not as long as this read.
    const QPointer<UsageStore> self(this);
    co_await signIn.loadStoredLogins();
    if (!self) {
        co_return ToolReadResult::empty();
    }
    if (signIn.hasClaudeLogin()) {
        const LimitsResult own = co_await signIn.fetchClaudeLoginLimits();
        if (own.ok()) {
            co_return ToolReadResult{own.bars, std::nullopt, site, false, own.plan};
        }
        if (!self) {
            co_return ToolReadResult::empty();
        }
        if (own.error->kind != ReadError::Kind::notLoggedIn) {
            co_return ToolReadResult{{}, own.error->text, site, false, own.plan};
        }
        // The server rejects the stored sign-in: drop it and try the hidden page instead.
        signIn.signOutClaudeLogin();
        plan = own.plan;
    }

    const LimitsResult web = co_await readers.claudeWebsite().fetch();
    plan = laterPlan(plan, web.plan);
    if (web.ok()) {
        co_return ToolReadResult{web.bars, std::nullopt, site, false, plan};
    }
    if (web.error->kind == ReadError::Kind::notLoggedIn) {
        // A missing login is a state, not an error text.
        co_return ToolReadResult{{}, std::nullopt, std::nullopt, true, plan};
    }
    co_return ToolReadResult{{}, web.error->text, site, false, plan};
}
