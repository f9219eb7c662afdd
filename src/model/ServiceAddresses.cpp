/*
 * Works out which address to call for a service: a stored setting wins when it is a usable http(s)
 * address, otherwise a built-in one applies. url() starts from base(), which looks up the setting
 * under settingKey() and falls back to defaultAddress(). No result is kept here, so every call
 * asks defaults_ again, and that object must outlive this one because only a reference to it is
 * held.
 */
#include "model/ServiceAddresses.h"

#include "platform/BuildSettings.h"
#include "platform/Defaults.h"

// Stored settings are found by these exact strings, so renaming one leaves an address saved under
// the old key unread.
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
        case Service::anthropicConsole:
            return QStringLiteral("serviceAddress.anthropicConsole");
        case Service::openaiAuth:
            return QStringLiteral("serviceAddress.openaiAuth");
        case Service::updateFeed:
            return QStringLiteral("serviceAddress.updateFeed");
        case Service::productWebsite:
            return QStringLiteral("serviceAddress.productWebsite");
        case Service::faviconService:
            return QStringLiteral("serviceAddress.faviconService");
        case Service::cursorApi:
            return QStringLiteral("serviceAddress.cursorApi");
        case Service::googleAccounts:
            return QStringLiteral("serviceAddress.googleAccounts");
        case Service::googleOAuth:
            return QStringLiteral("serviceAddress.googleOAuth");
        case Service::cloudCodeDaily:
            return QStringLiteral("serviceAddress.cloudCodeDaily");
        case Service::cloudCode:
            return QStringLiteral("serviceAddress.cloudCode");
    }
    // Reached only by a value that is no named case; with no default label above, compilers can
    // warn when a new service lacks its key.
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
        case Service::anthropicConsole:
            return QUrl(QStringLiteral("https://console.anthropic.com"));
        case Service::openaiAuth:
            return QUrl(QStringLiteral("https://auth.openai.com"));
        case Service::updateFeed:
            return QUrl(QString::fromUtf8(BuildSettings::updateFeed));
        case Service::productWebsite:
            // Empty, so without a usable setting base() returns an invalid URL. url() would then
            // hold just the path, with no scheme or host, so base() is the one to test.
            return {};
        case Service::faviconService:
            return QUrl(QStringLiteral("https://www.google.com"));
        case Service::cursorApi:
            return QUrl(QStringLiteral("https://api2.cursor.sh"));
        case Service::googleAccounts:
            return QUrl(QStringLiteral("https://accounts.google.com"));
        case Service::googleOAuth:
            return QUrl(QStringLiteral("https://oauth2.googleapis.com"));
        case Service::cloudCodeDaily:
            return QUrl(QStringLiteral("https://daily-cloudcode-pa.googleapis.com"));
        case Service::cloudCode:
            return QUrl(QStringLiteral("https://cloudcode-pa.googleapis.com"));
    }
    return {};
}

QUrl ServiceAddresses::base(Service service) const {
    if (const auto configured = defaults_.string(settingKey(service))) {
        // Strict parsing makes a malformed address invalid instead of repairing it, so it falls
        // through to the default.
        const QUrl url(*configured, QUrl::StrictMode);
        const QString scheme = url.scheme();
        // A URL can be valid and still have no host, as with "https:/x", so the host is checked
        // separately.
        if (url.isValid() && !url.host().isEmpty() &&
            (scheme == QLatin1String("https") || scheme == QLatin1String("http"))) {
            // A path prefix and a port survive: a configured path "/api/" followed by "?x=1" comes
            // out as "/api".
            return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment |
                                QUrl::StripTrailingSlash);
        }
    }
    return defaultAddress(service);
}

QUrl ServiceAddresses::url(Service service, const QString& path) const {
    QUrl url = base(service);
    QString joined = url.path();
    // StripTrailingSlash leaves a path that is only "/" alone, so base() can still end in a slash;
    // without the chop, "/" and "/v1" would join to "//v1".
    if (joined.endsWith(QLatin1Char('/'))) {
        joined.chop(1);
    }
    // setPath() takes decoded text by default, so a "?" inside `path` is encoded as part of the
    // path and starts no query; callers add a query to the returned URL.
    url.setPath(joined + path);
    return url;
}
