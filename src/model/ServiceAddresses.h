#pragma once

#include <QString>
#include <QUrl>

class Defaults;

// The base address (scheme, host, port) of every vendor service we call. Each is a setting in
// the standard suite whose default is the real service; tests point them at 127.0.0.1.
// Paths are appended by the callers. The fixed texts that name the websites to the user are
// SiteLabels, not these.
class ServiceAddresses {
public:
    enum class Service {
        anthropicApi,    // Claude Code's usage endpoint
        claudeWebsite,   // the Claude website (hidden page, login window, dashboard)
        chatgptWebsite,  // the ChatGPT website and its usage endpoint
        grokWebsite,
        grokAccounts,  // where Grok sign-in happens
        cursorWebsite,
        antigravityDownload,  // opened when Antigravity is not installed
        anthropicConsole,     // token endpoint of our own Claude sign-in
        openaiAuth,           // authorisation and tokens of our own ChatGPT sign-in
        updateFeed,           // the signed update feed (a full address); a build value
        productWebsite,       // our own website; none yet, so no default
        faviconService,       // the tools' website icons
        cursorApi,            // the poll of our own Cursor sign-in
        googleAccounts,       // authorisation of our own Google sign-in
        googleOAuth,          // its token endpoint
        cloudCodeDaily,       // Antigravity's quota with that sign-in: tried first
        cloudCode,            // and then this one
    };

    explicit ServiceAddresses(const Defaults& defaults) : defaults_(defaults) {}

    // The configured base address, or the default when the setting is absent or not a valid
    // http(s) address. The default may be empty (an invalid address): then the service is
    // off until the setting names it.
    QUrl base(Service service) const;
    // base(service) with `path` (starting with "/") appended.
    QUrl url(Service service, const QString& path) const;

    static QString settingKey(Service service);
    static QUrl defaultAddress(Service service);

private:
    const Defaults& defaults_;
};
