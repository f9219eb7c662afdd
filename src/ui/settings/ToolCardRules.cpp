/*
 * Turns what the store knows about one tool into what its card shows: connection state, pill,
 * status line, details and header button. ToolCardFacts::read takes a snapshot, and the rules work
 * from that instead of asking the store again. connectionState is the base the other rules build
 * on, so a change there also moves the pill, the status text, the pause option and the header
 * button. It does not look at `paused` or `resuming`; the rules that call it deal with those
 * themselves.
 */
#include "ui/settings/ToolCardRules.h"

#include "model/SiteLabels.h"
#include "platform/Defaults.h"
#include "readers/antigravity/AntigravityInstallation.h"
#include "readers/antigravity/GeminiProvider.h"
#include "store/UsageStore.h"

namespace {

// The reader stores where Antigravity's numbers came from in its own words, which name the
// platform it was first written for; shown here in ours.
QString antigravityViaText(const std::optional<QString>& stored) {
    // A missing text is treated like the app's own marker; any other stored text is shown
    // unchanged.
    if (!stored || *stored == kAntigravityViaApp) {
        return QStringLiteral("Antigravity on this computer");
    }
    return *stored;
}

}  // namespace

// `resuming` is not filled in here and stays false, so a caller that knows of a running resume has
// to set it on the result. The two Antigravity fields are read for Gemini alone and keep their
// defaults for other tools.
ToolCardFacts ToolCardFacts::read(const UsageStore& store, const ToolInfo& tool) {
    ToolCardFacts facts;
    facts.tool = tool;
    facts.report = store.report(tool.id);
    facts.paused = store.pausedTools().contains(tool.id);
    facts.claudeNeedsLogin = store.claudeNeedsLogin();
    facts.claudeVia = store.claudeVia();
    facts.via = store.via(tool.id);
    facts.needsLogin = store.needsLogin(tool.id);
    if (tool.id == ToolIds::gemini) {
        const Environment& env = store.environment();
        facts.antigravityVia = env.defaults.string(kAntigravityViaKey);
        facts.antigravityInstalled = isAntigravityInstalled(env);
    }
    return facts;
}

namespace ToolCardRules {

ConnectionState connectionState(const ToolCardFacts& f) {
    if (!f.tool.available) {
        return ConnectionState::comingSoon();
    }
    const QString& id = f.tool.id;
    if (id == ToolIds::claude) {
        // A lost Claude login outranks numbers still held in the report, so old bars do not pass
        // for a connection.
        if (f.claudeNeedsLogin || !f.report) {
            return ConnectionState::notConnected();
        }
        // Numbers are tested before the error: a report that carries both counts as connected.
        if (f.hasNumbers()) {
            return ConnectionState::connected(f.claudeVia.value_or(QStringLiteral("Claude")));
        }
        if (f.report->limitsError) {
            return ConnectionState::problem(*f.report->limitsError);
        }
        return ConnectionState::notConnected();
    }
    if (id == ToolIds::gemini) {
        // Numbers decide first here too, so Gemini can be connected even when Antigravity is not
        // found on this computer.
        if (f.hasNumbers()) {
            return ConnectionState::connected(antigravityViaText(f.antigravityVia));
        }
        if (!f.antigravityInstalled) {
            return ConnectionState::notConnected();
        }
        if (f.report && f.report->limitsError) {
            return ConnectionState::problem(*f.report->limitsError);
        }
        return ConnectionState::problem(QStringLiteral("Open Antigravity to update Gemini"));
    }
    if (id == ToolIds::codex || id == ToolIds::grok || id == ToolIds::cursor) {
        if (!f.report) {
            return ConnectionState::notConnected();
        }
        if (f.hasNumbers()) {
            return ConnectionState::connected(f.via.value_or(f.tool.name));
        }
        // Unlike for Claude, `needsLogin` matters only once there are no numbers. Past this test
        // `limitsError` is known to be set, which the dereference below relies on.
        if (!f.report->limitsError || f.needsLogin) {
            return ConnectionState::notConnected();
        }
        return ConnectionState::problem(*f.report->limitsError);
    }
    return ConnectionState::notConnected();
}

ConnectionState pillState(const ToolCardFacts& f) {
    // A tool that is not available keeps its "coming soon" state even if its id is among the
    // paused ones.
    if (f.paused && f.tool.available) {
        return ConnectionState::paused();
    }
    return connectionState(f);
}

std::optional<QString> statusText(const ToolCardFacts& f) {
    if (f.paused) {
        return QStringLiteral("Paused — not reading for now");
    }
    const ConnectionState state = connectionState(f);
    if (state.kind == ConnectionState::Kind::connected) {
        return QStringLiteral("Reading from ") + state.text;
    }
    if (state.kind == ConnectionState::Kind::problem) {
        return state.text;
    }
    return std::nullopt;
}

bool hasDetails(const ToolCardFacts& f) {
    // Grok has no details without the pause option, so its card opens only while that is offered;
    // the other available tools can always be opened.
    return f.tool.available && (offersPause(f) || f.tool.id != ToolIds::grok);
}

bool offersPause(const ToolCardFacts& f) {
    // `paused` has to count by itself: a paused tool has lost its bars and is no longer connected,
    // and without this the switch that resumes it would disappear.
    return connectionState(f).isConnected() || f.paused || f.resuming;
}

Action actionButton(const ToolCardFacts& f) {
    const QString& id = f.tool.id;
    if (id == ToolIds::gemini) {
        return {Action::Kind::antigravity, {}};
    }
    const std::optional<QString> website = SiteLabels::forTool(id);
    if (!website) {
        return {};
    }
    // A paused tool is not read, so its missing numbers say nothing about its login: it is
    // offered one only when the store knows the login is gone.
    const bool loginGone = id == ToolIds::claude ? f.claudeNeedsLogin : f.needsLogin;
    // Example: Codex paused, with no numbers, no via text and `needsLogin` false, counts as
    // connected and gets no button; with `needsLogin` true it gets "Log in with".
    const bool connected = connectionState(f).isConnected() || (f.paused && !loginGone);
    if (id == ToolIds::claude) {
        if (f.claudeVia == *website && !f.claudeNeedsLogin) {
            return {Action::Kind::logOut, QStringLiteral("Log out of ") + *website};
        }
        if (f.claudeNeedsLogin || !connected) {
            return {Action::Kind::logIn, QStringLiteral("Log in with ") + *website};
        }
        // Connected, but through a source other than the website login: there is nothing to log in
        // to or out of.
        return {};
    }
    if (f.via && *f.via == *website) {
        return {Action::Kind::logOut, QStringLiteral("Log out of ") + *website};
    }
    if (!connected) {
        return {Action::Kind::logIn, QStringLiteral("Log in with ") + *website};
    }
    return {};
}

}  // namespace ToolCardRules
