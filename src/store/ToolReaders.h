#pragma once

#include "model/LimitsResult.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class WebsiteReader;

// Everything the refresh reads limits from, behind one seam: the application wires the real
// readers (src/app), tests a fake. Every call starts on the main thread; a reader that blocks
// moves its work to the thread pool itself and returns to the main thread before answering.
//
// A read that the refresh cuts off after 25 seconds is not stopped: it runs on and its answer is
// dropped. The next refresh may call the same reader meanwhile, so overlapping calls must not
// trip over each other's state.
class ToolReaders {
public:
    virtual ~ToolReaders() = default;

    // Claude Code's usage endpoint with Claude Code's own credentials. `silent`: never prompt to
    // unlock the keyring. Fails with kind noLogin when Claude Code has no stored login.
    virtual QCoro::Task<LimitsResult> fetchClaudeOfficial(bool silent) = 0;
    virtual std::optional<QDateTime> claudeOfficialFetchedAt() const = 0;

    // The hidden Claude page (made on first use, kept until exit).
    virtual WebsiteReader& claudeWebsite() = 0;
    // The hidden page of "codex" (ChatGPT), "grok" or "cursor"; nullptr for any other id.
    virtual WebsiteReader* website(const QString& toolId) = 0;

    // Codex's limits read on this machine (its own sign-in and session logs), and the plan they
    // name. Never fails; may return no bars.
    virtual QCoro::Task<LimitsResult> fetchCodexLocal() = 0;

    // Antigravity's quotas (local language server or the Google account, by its own setting).
    virtual QCoro::Task<LimitsResult> fetchAntigravity() = 0;
};
