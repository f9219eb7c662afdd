#pragma once

#include "FakeWebsiteReader.h"
#include "ScriptedCall.h"
#include "store/ToolReaders.h"

#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

// All readers of a refresh, scriptable. Unscripted calls answer: each website with one bar,
// Claude Code with "no login", the Codex app with nothing, Antigravity with one bar. Calls are
// logged as "official(silent)" / "official(prompt)", "codex local", "antigravity" and the
// entries of each FakeWebsiteReader.
class FakeToolReaders final : public ToolReaders {
public:
    FakeToolReaders(Clock& clock, QStringList& log);
    ~FakeToolReaders() override;

    QCoro::Task<LimitsResult> fetchClaudeOfficial(bool silent) override;
    std::optional<QDateTime> claudeOfficialFetchedAt() const override { return officialFetchedAt; }
    WebsiteReader& claudeWebsite() override { return claude; }
    WebsiteReader* website(const QString& toolId) override;
    QCoro::Task<LimitsResult> fetchCodexLocal() override;
    QCoro::Task<LimitsResult> fetchAntigravity() override;

    // The page of "codex", "grok" or "cursor".
    FakeWebsiteReader& web(const QString& toolId) { return *websites_.value(toolId); }
    // Makes `website(toolId)` answer nullptr from now on.
    void removeWebsite(const QString& toolId);
    // The unscripted answer of Claude Code, every website and Antigravity from now on.
    void setDefaults(const LimitsResult& result);
    // How many reads the log holds, website fetches included.
    int reads() const;

    ScriptedCall<LimitsResult> official;
    std::optional<QDateTime> officialFetchedAt;
    FakeWebsiteReader claude;
    ScriptedCall<LimitsResult> codexLocal;
    ScriptedCall<LimitsResult> antigravity;

private:
    QStringList& log_;
    QMap<QString, std::shared_ptr<FakeWebsiteReader>> websites_;
    QList<std::shared_ptr<FakeWebsiteReader>> removed_;
};
