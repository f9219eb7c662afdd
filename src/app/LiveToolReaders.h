#pragma once

#include "store/ToolReaders.h"

#include <QMap>

#include <memory>

class PendingWebsiteReader;

// The readers the application reads limits with. The tools' readers are not wired in yet: until
// they are, every read answers "no numbers" without an error, and the website pages are
// placeholders that never load.
class LiveToolReaders final : public ToolReaders {
public:
    LiveToolReaders();
    ~LiveToolReaders() override;

    QCoro::Task<LimitsResult> fetchClaudeOfficial(bool silent) override;
    std::optional<QDateTime> claudeOfficialFetchedAt() const override;
    WebsiteReader& claudeWebsite() override;
    WebsiteReader* website(const QString& toolId) override;
    QCoro::Task<QList<LimitBar>> fetchCodexLocal() override;
    QCoro::Task<LimitsResult> fetchAntigravity() override;

private:
    QMap<QString, std::shared_ptr<PendingWebsiteReader>> websites_;
};
