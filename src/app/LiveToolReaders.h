#pragma once

#include "store/ToolReaders.h"

#include <memory>

struct Environment;
class AntigravityGoogle;
class ClaudeOfficialUsage;
class CodexProvider;
class DownloadedReaders;
class GeminiProvider;
class ProcessRunner;
class SecretStore;
class WebReaders;

// The readers the application reads limits with, made once at start and kept until exit.
class LiveToolReaders final : public ToolReaders {
public:
    // `google`: the Google sign-in the Antigravity reader may read its quota with.
    LiveToolReaders(Environment& env, const DownloadedReaders& downloaded,
                    AntigravityGoogle& google);
    ~LiveToolReaders() override;

    QCoro::Task<LimitsResult> fetchClaudeOfficial(bool silent) override;
    std::optional<QDateTime> claudeOfficialFetchedAt() const override;
    WebsiteReader& claudeWebsite() override;
    WebsiteReader* website(const QString& toolId) override;
    QCoro::Task<LimitsResult> fetchCodexLocal() override;
    QCoro::Task<LimitsResult> fetchAntigravity() override;

private:
    std::unique_ptr<SecretStore> secrets_;
    std::unique_ptr<ProcessRunner> processes_;
    std::unique_ptr<ClaudeOfficialUsage> claudeOfficial_;
    std::unique_ptr<WebReaders> web_;
    std::unique_ptr<CodexProvider> codex_;
    std::unique_ptr<GeminiProvider> gemini_;
};
