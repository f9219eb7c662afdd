#include "model/ServiceAddresses.h"

#include "platform/Defaults.h"

QString ServiceAddresses::settingKey(Service service) {
    switch (service) {
        case Service::anthropicApi:
            return QStringLiteral("serviceAddress.anthropicApi");
        case Service::claudeWebsite:
            return QStringLiteral("serviceAddress.claudeWebsite");
        case Service::chatgptWebsite:
            return QStringLiteral("serviceAddress.chatgptWebsite");
        case Service::grokWebsite:
            return QStringLiteral("serviceAddress.grokWebsite");
        case Service::grokAccounts:
            return QStringLiteral("serviceAddress.grokAccounts");
        case Service::cursorWebsite:
            return QStringLiteral("serviceAddress.cursorWebsite");
        case Service::antigravityDownload:
            return QStringLiteral("serviceAddress.antigravityDownload");
    }
    return {};
}

QUrl ServiceAddresses::defaultAddress(Service service) {
    switch (service) {
        case Service::anthropicApi:
            return QUrl(QStringLiteral("https://api.anthropic.com"));
        case Service::claudeWebsite:
            return QUrl(QStringLiteral("https://claude.ai"));
        case Service::chatgptWebsite:
            return QUrl(QStringLiteral("https://chatgpt.com"));
        case Service::grokWebsite:
            return QUrl(QStringLiteral("https://grok.com"));
        case Service::grokAccounts:
            return QUrl(QStringLiteral("https://accounts.x.ai"));
        case Service::cursorWebsite:
            return QUrl(QStringLiteral("https://cursor.com"));
        case Service::antigravityDownload:
            return QUrl(QStringLiteral("https://antigravity.google/download"));
    }
    return {};
}

QUrl ServiceAddresses::base(Service service) const {
    if (const auto configured = defaults_.string(settingKey(service))) {
        const QUrl url(*configured, QUrl::StrictMode);
        const QString scheme = url.scheme();
        if (url.isValid() && !url.host().isEmpty() &&
            (scheme == QLatin1String("https") || scheme == QLatin1String("http"))) {
            return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment |
                                QUrl::StripTrailingSlash);
        }
    }
    return defaultAddress(service);
}

QUrl ServiceAddresses::url(Service service, const QString& path) const {
    QUrl url = base(service);
    QString joined = url.path();
    if (joined.endsWith(QLatin1Char('/'))) {
        joined.chop(1);
    }
    url.setPath(joined + path);
    return url;
}
