/*
 * Builds the limit readers with the services they share and forwards each call to the one that
 * answers it. Both website calls go through the same WebReaders, while the other reads each have a
 * reader of their own. No result is kept or changed on the way.
 */
#include "app/LiveToolReaders.h"

#include "model/ToolInfo.h"
#include "platform/Environment.h"
#include "platform/linux/QtProcessRunner.h"
#include "platform/linux/SecretServiceStore.h"
#include "readers/antigravity/GeminiProvider.h"
#include "readers/claude/ClaudeOfficialUsage.h"
#include "readers/codex/CodexProvider.h"
#include "readers/web/ClaudeWebUsage.h"
#include "readers/web/WebReaders.h"
#include "readers/web/WebUsage.h"

// Members are initialised in the order the class declares them, so secrets_ and processes_ must
// stay declared before claudeOfficial_ and gemini_, whose construction dereferences them.
LiveToolReaders::LiveToolReaders(Environment& env, const DownloadedReaders& downloaded,
                                 AntigravityGoogle& google)
    : secrets_(std::make_unique<SecretServiceStore>()),
      processes_(std::make_unique<QtProcessRunner>(env.clock)),
      claudeOfficial_(std::make_unique<ClaudeOfficialUsage>(env, *secrets_, downloaded)),
      web_(std::make_unique<WebReaders>(env, downloaded)),
      codex_(std::make_unique<CodexProvider>(env, downloaded)),
      gemini_(std::make_unique<GeminiProvider>(env, *processes_, google)) {}

// Defined here, where the types the header only forward-declares are complete, as unique_ptr needs
// to delete them.
LiveToolReaders::~LiveToolReaders() = default;

QCoro::Task<LimitsResult> LiveToolReaders::fetchClaudeOfficial(bool silent) {
    return claudeOfficial_->fetchOfficialLimits(silent);
}

std::optional<QDateTime> LiveToolReaders::claudeOfficialFetchedAt() const {
    return claudeOfficial_->officialFetchedAt();
}

WebsiteReader& LiveToolReaders::claudeWebsite() {
    return web_->claude();
}

WebsiteReader* LiveToolReaders::website(const QString& toolId) {
    return web_->instance(toolId);
}

QCoro::Task<LimitsResult> LiveToolReaders::fetchCodexLocal() {
    return codex_->fetchLimits();
}

QCoro::Task<LimitsResult> LiveToolReaders::fetchAntigravity() {
    return gemini_->fetchLimits();
}
