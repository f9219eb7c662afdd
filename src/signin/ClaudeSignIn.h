#pragma once

#include "signin/BrowserSignIn.h"

// The Claude browser sign-in: authorisation on the Claude website, tokens from the Anthropic
// console, usage from the Anthropic API, redirect to http://localhost:54545/callback.
class ClaudeSignIn final : public BrowserSignIn {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 54545;
    static constexpr double kDefaultLifetime = 28800;

    // `clientId` empty: the build has none and every start says so.
    ClaudeSignIn(Context context, QString clientId, quint16 port = kPort,
                 QObject* parent = nullptr);

protected:
    QString startFailureText(const QString& reason) const override { return reason; }
    QUrl authorizeUrl(const QString& challenge, const QString& state) const override;
    QMap<QString, QString> codeFields(const QString& code, const QString& verifier,
                                      const QString& state) const override;
    QMap<QString, QString> refreshFields(const OAuthLogin& login) const override;
    QCoro::Task<TokenAnswer> requestToken(QMap<QString, QString> fields,
                                          std::optional<OAuthLogin> previous) override;
    QCoro::Task<UsageAnswer> requestUsage(OAuthLogin login) override;
    bool retriesRefusedUsage() const override { return false; }
    double backOffSeconds(double wait) const override;
    QString notLoggedInText() const override;
};
