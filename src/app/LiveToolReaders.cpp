#include "app/LiveToolReaders.h"

#include "model/SiteLabels.h"
#include "model/ToolInfo.h"
#include "readers/WebsiteReader.h"

// A website reader that has not been built yet: no page, no numbers, nothing to log out of.
class PendingWebsiteReader final : public WebsiteReader {
public:
    PendingWebsiteReader(QString toolId, QString site)
        : toolId_(std::move(toolId)), site_(std::move(site)) {}

    QString toolId() const override { return toolId_; }
    QString site() const override { return site_; }
    QCoro::Task<LimitsResult> fetch() override { co_return LimitsResult::success({}); }
    void reload() override {}
    QCoro::Task<> logOut() override { co_return; }
    std::optional<QDateTime> fetchedAt() const override { return std::nullopt; }
    void showLogin(std::function<void()>) override {}

private:
    QString toolId_;
    QString site_;
};

LiveToolReaders::LiveToolReaders() {
    const std::pair<QString, QString> sites[] = {
        {ToolIds::claude, SiteLabels::claude},
        {ToolIds::codex, SiteLabels::chatgpt},
        {ToolIds::grok, SiteLabels::grok},
        {ToolIds::cursor, SiteLabels::cursor},
    };
    for (const auto& [tool, site] : sites) {
        websites_.insert(tool, std::make_shared<PendingWebsiteReader>(tool, site));
    }
}

LiveToolReaders::~LiveToolReaders() = default;

QCoro::Task<LimitsResult> LiveToolReaders::fetchClaudeOfficial(bool) {
    co_return LimitsResult::success({});
}

std::optional<QDateTime> LiveToolReaders::claudeOfficialFetchedAt() const {
    return std::nullopt;
}

WebsiteReader& LiveToolReaders::claudeWebsite() {
    return *websites_.value(ToolIds::claude);
}

WebsiteReader* LiveToolReaders::website(const QString& toolId) {
    if (toolId == ToolIds::claude) {
        return nullptr;
    }
    return websites_.value(toolId).get();
}

QCoro::Task<QList<LimitBar>> LiveToolReaders::fetchCodexLocal() {
    co_return QList<LimitBar>{};
}

QCoro::Task<LimitsResult> LiveToolReaders::fetchAntigravity() {
    co_return LimitsResult::success({});
}
