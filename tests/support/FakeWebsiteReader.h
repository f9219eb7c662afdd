#pragma once

#include "ScriptedCall.h"
#include "readers/WebsiteReader.h"

#include <QStringList>

#include <functional>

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
