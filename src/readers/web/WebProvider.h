#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

class ServiceAddresses;

// The description of a website that a WebUsage reader reads: where it lives, how its sign-in
// shows, and the script that reads it.
struct WebProvider {
    QString id;    // tool id the numbers belong to
    QString name;  // shown in the login window's title
    QString site;  // the fixed site label: the "via" of its numbers and the name in its errors
    QUrl home;     // the page the hidden reader loads
    QUrl login;    // the login window's start page
    QStringList loggedInPaths;  // paths that mark a signed-in page ("/" matches only itself)
    QString script;             // the injected script
    QStringList authCookies;    // sign-in cookie names; when any, one must be present to ask
    // The configured host names whose cookies belong to the site: its own host first (also the
    // host of its signed-in addresses), then the domain of the host where its sign-in happens,
    // if different.
    QStringList hosts;

    // "codex" (ChatGPT), "grok" and "cursor", at the configured addresses.
    static QMap<QString, WebProvider> all(const ServiceAddresses& addresses);

    // Whether a login window address belongs to a signed-in user of `provider`: the site's own
    // host or a subdomain, and a signed-in path.
    static bool isLoggedInURL(const QUrl& url, const WebProvider& provider);
};
