#pragma once

#include "ScriptedCall.h"
#include "readers/WebsiteReader.h"
#include "store/ToolReaders.h"

#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>

// A bar for fakes and expectations.
LimitBar fakeBar(const QString& id, double percent);

// A hidden website page as the store sees it. Every call is written to the shared log as
// "<site> fetch", "<site> reload", "<site> logOut" or "<site> showLogin".
class FakeWebsiteReader final : public WebsiteReader {
public:
    FakeWebsiteReader(QString toolId, QString site, Clock& clock, QStringList& log);

    QString toolId() const override { return toolId_; }
    QString site() const override { return site_; }
    QCoro::Task<LimitsResult> fetch() override;
    void reload() override;
    QCoro::Task<> logOut() override;
    std::optional<QDateTime> fetchedAt() const override { return fetchedAtValue; }
    void showLogin(std::function<void()> onLoggedIn) override;

    ScriptedCall<LimitsResult> fetches;
    ScriptedCall<bool> logOuts;
    std::optional<QDateTime> fetchedAtValue;
    std::function<void()> loginCallback;  // the last one handed to showLogin

private:
    QString toolId_;
    QString site_;
    QStringList& log_;
};

// All readers of a refresh, scriptable. Unscripted calls answer: each website with one bar,
// Claude Code with "no login", the Codex app with nothing, Antigravity with one bar. Calls are
// logged as "official(silent)" / "official(prompt)", "codex local", "antigravity" and the
// website entries above.
class FakeToolReaders final : public ToolReaders {
public:
    FakeToolReaders(Clock& clock, QStringList& log);
    ~FakeToolReaders() override;

    QCoro::Task<LimitsResult> fetchClaudeOfficial(bool silent) override;
    std::optional<QDateTime> claudeOfficialFetchedAt() const override { return officialFetchedAt; }
    WebsiteReader& claudeWebsite() override { return claude; }
    WebsiteReader* website(const QString& toolId) override;
    QCoro::Task<QList<LimitBar>> fetchCodexLocal() override;
    QCoro::Task<LimitsResult> fetchAntigravity() override;

    // The page of "codex", "grok" or "cursor".
    FakeWebsiteReader& web(const QString& toolId) { return *websites_.value(toolId); }
    // Makes `website(toolId)` answer nullptr from now on.
    void removeWebsite(const QString& toolId);

    ScriptedCall<LimitsResult> official;
    std::optional<QDateTime> officialFetchedAt;
    FakeWebsiteReader claude;
    ScriptedCall<QList<LimitBar>> codexLocal;
    ScriptedCall<LimitsResult> antigravity;

private:
    QStringList& log_;
    QMap<QString, std::shared_ptr<FakeWebsiteReader>> websites_;
    QList<std::shared_ptr<FakeWebsiteReader>> removed_;
};
