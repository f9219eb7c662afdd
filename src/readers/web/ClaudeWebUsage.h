#pragma once

#include "readers/web/HiddenPageReader.h"

class DownloadedReaders;
class ServiceAddresses;

// Claude's limits read from the Claude website in a hidden page, with the user's own sign-in to
// that website: the usage windows, the extra-usage bar and the plan.
class ClaudeWebUsage final : public HiddenPageReader {
    Q_OBJECT
public:
    ClaudeWebUsage(WebProfile& profile, const ServiceAddresses& addresses,
                   const DownloadedReaders& downloaded, QObject* parent = nullptr);

    // Whether an address of the login window belongs to a signed-in user: the Claude website
    // itself (no subdomain) at its root or one of the app's own pages.
    static bool isClaudeLoggedInURL(const QUrl& url, const QString& claudeHost);

    // The same as logOut(): removes the Claude website's data and resets the reader.
    QCoro::Task<> signOut() { return logOut(); }

protected:
    QString script() const override;
    LimitsResult readAnswer(const QJsonObject& answer, const QDateTime& now) override;
    bool ownsCookieDomain(const QString& domain) const override;
    LoginSetup loginSetup() const override;

private:
    QString host_;
    QUrl login_;
    const DownloadedReaders& downloaded_;
};
