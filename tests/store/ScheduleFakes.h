/*
 * Gives a store the neighbours it needs to run its refresh and push code without pages, sign-ins
 * or a network. The reader coroutines return at once with a successful but empty result, so a
 * refresh over them ends with no bars and no errors. ScheduleFakes owns all the objects, and
 * `services` bundles them by reference for the store, so the struct has to stay in place and
 * outlive that store. What the store pushes ends up in the lists and counter of the recording
 * sync, which a test reads afterwards.
 */
#pragma once

// Quiet neighbours for store tests that exercise scheduling, history and the widget/cloud push:
// readers that find nothing, no sign-ins, no alerts, and a UsageSync that records what it is
// asked to do.

#include "FakePowerMonitor.h"
#include "readers/WebsiteReader.h"
#include "services/AlertService.h"
#include "services/Diagnostics.h"
#include "services/RemoteRules.h"
#include "services/UsageSync.h"
#include "signin/NoSignIns.h"
#include "store/StoreServices.h"
#include "store/ToolReaders.h"

#include <QList>
#include <QMap>

#include <deque>
#include <map>

class EmptyWebsiteReader final : public WebsiteReader {
public:
    explicit EmptyWebsiteReader(QString toolId) : toolId_(std::move(toolId)) {}
    QString toolId() const override { return toolId_; }
    // "codex" gives "codex.example"; the .example domain is reserved, so the address can never
    // belong to a real site.
    QString site() const override { return toolId_ + QStringLiteral(".example"); }
    QCoro::Task<LimitsResult> fetch() override { co_return LimitsResult::success({}); }
    void reload() override {}
    QCoro::Task<> logOut() override { co_return; }
    std::optional<QDateTime> fetchedAt() const override { return std::nullopt; }
    // The callback is dropped without being called, so code that waits for it gets no signal.
    void showLogin(std::function<void()>) override {}

private:
    QString toolId_;
};

class EmptyToolReaders final : public ToolReaders {
public:
    QCoro::Task<LimitsResult> fetchClaudeOfficial(bool) override {
        co_return LimitsResult::success({});
    }
    std::optional<QDateTime> claudeOfficialFetchedAt() const override { return std::nullopt; }
    WebsiteReader& claudeWebsite() override { return claude_; }
    // Gives a pointer into the map, or null for an id that has no entry. "claude" has none and is
    // reached through `claudeWebsite` instead. Map nodes stay where they are, so the pointer holds
    // as long as this object does.
    WebsiteReader* website(const QString& toolId) override {
        auto it = sites_.find(toolId);
        return it == sites_.end() ? nullptr : &it->second;
    }
    QCoro::Task<QList<LimitBar>> fetchCodexLocal() override { co_return QList<LimitBar>{}; }
    QCoro::Task<LimitsResult> fetchAntigravity() override { co_return LimitsResult::success({}); }

private:
    EmptyWebsiteReader claude_{QStringLiteral("claude")};
    // A map copies the elements of its initializer list, so EmptyWebsiteReader has to stay
    // copyable.
    std::map<QString, EmptyWebsiteReader> sites_{
        {QStringLiteral("codex"), EmptyWebsiteReader(QStringLiteral("codex"))},
        {QStringLiteral("grok"), EmptyWebsiteReader(QStringLiteral("grok"))},
        {QStringLiteral("cursor"), EmptyWebsiteReader(QStringLiteral("cursor"))}};
};

class SilentAlerts final : public AlertService {
public:
    void registerDefaults() override {}
    void applyAuthorization(bool) override {}
    void evaluate(const QList<ProviderReport>&) override {}
};

class SilentDiagnostics final : public Diagnostics {
public:
    void record(const QString&, std::optional<FailureKind>) override {}
    QCoro::Task<> uploadIfDue(QSet<QString>) override { co_return; }
};

class NoRemoteRules final : public RemoteRules {
public:
    QSet<QString> off() const override { return {}; }
    QCoro::Task<> check(bool) override { co_return; }
    QString message(const QString& toolId) const override {
        return toolId + QStringLiteral(" is being fixed — numbers paused");
    }
};

// Records every write and reload; the cloud copy is off unless `cloud` is set, and then each
// upload takes the next scripted answer (success when none is left).
class RecordingUsageSync final : public UsageSync {
public:
    // Adds the whole list as one element, so `writes.size()` counts calls, and a write with no
    // records still shows up.
    void writeUsage(const QList<SyncedUsage>& records) override { writes.append(records); }
    void reloadWidgets() override { ++reloads; }
    bool cloudConfigured() const override { return cloud; }
    // A scripted nullopt means success as well: to fail only the second upload, queue nullopt and
    // then a text.
    QCoro::Task<std::optional<QString>> upload(QList<SyncedUsage> records) override {
        uploads.append(records);
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }

    bool cloud = false;
    std::deque<std::optional<QString>> answers;
    QList<QList<SyncedUsage>> writes;
    int reloads = 0;
    QList<QList<SyncedUsage>> uploads;
};

// All neighbours of one store, owned together.
struct ScheduleFakes {
    EmptyToolReaders readers;
    NoSignIns signIn;
    SilentAlerts alerts;
    SilentDiagnostics diagnostics;
    NoRemoteRules remoteRules;
    RecordingUsageSync sync;
    FakePowerMonitor power;

    // `otherSync` replaces the recording one (for a store that writes real files).
    StoreServices services(UsageSync* otherSync = nullptr) {
        // The values are matched by position, so their order has to follow the members of
        // StoreServices.
        return StoreServices{readers,     signIn,      alerts,
                             diagnostics, remoteRules, otherSync ? *otherSync : sync,
                             power};
    }
};
