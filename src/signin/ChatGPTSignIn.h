#pragma once

#include "signin/BrowserSignIn.h"

#include <QJsonObject>

// The ChatGPT browser sign-in of the tool "codex": authorisation and tokens on the OpenAI auth
// host, usage from the ChatGPT website, redirect to http://localhost:1455/auth/callback. The
// account and plan come from the ID token's auth claim.
class ChatGPTSignIn final : public BrowserSignIn {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 1455;
    static constexpr double kDefaultLifetime = 3600;
    static constexpr double kRateLimitWait = 300;

    // `authClaim`: the name of the ID-token claim that holds the account and plan.
    ChatGPTSignIn(Context context, QString clientId, QString authClaim, quint16 port = kPort,
                  QObject* parent = nullptr);

protected:
    QString startFailureText(const QString& reason) const override;
    QString portTakenHint() const override;
    QUrl authorizeUrl(const QString& challenge, const QString& state) const override;
    QMap<QString, QString> codeFields(const QString& code, const QString& verifier,
                                      const QString& state) const override;
    QMap<QString, QString> refreshFields(const OAuthLogin& login) const override;
    QCoro::Task<TokenAnswer> requestToken(QMap<QString, QString> fields,
                                          std::optional<OAuthLogin> previous) override;
    QCoro::Task<UsageAnswer> requestUsage(OAuthLogin login) override;
    bool retriesRefusedUsage() const override { return true; }
    double backOffSeconds(double) const override { return kRateLimitWait; }
    QString notLoggedInText() const override;

private:
    QString authClaim_;
};

// The payload of a JSON web token: the middle of exactly three dot-separated pieces, Base64url
// with or without padding, holding a JSON object. Empty on any failure.
QJsonObject decodeJWTPayload(const QString& token);
