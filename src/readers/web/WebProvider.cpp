/*
 * Builds the table of websites that can be read and decides whether an address shows a signed-in
 * user. Addresses come from the configured services, while paths, cookie names and scripts are
 * fixed here. The host lists serve two purposes: cookies are matched against every entry, but
 * signed-in addresses against the first alone, so the order matters.
 */
#include "readers/web/WebProvider.h"

#include "model/ServiceAddresses.h"
#include "model/SiteLabels.h"
#include "platform/web/CookieRecord.h"
#include "readers/web/WebScripts.h"

#include <QHostAddress>
#include <QUrlQuery>

namespace {

// The domain a host belongs to, taken as the host without its first label ("accounts.x.ai"
// gives "x.ai"); a host of two labels or an address stays as it is. Sign-in cookies are often
// set for that domain rather than for the sign-in host alone.
QString parentDomain(const QString& host) {
    if (!QHostAddress(host).isNull() || host.count(u'.') < 2) {
        return host;
    }
    return host.section(u'.', 1);
}

}  // namespace

QMap<QString, WebProvider> WebProvider::all(const ServiceAddresses& addresses) {
    using Service = ServiceAddresses::Service;
    const auto at = [&](Service service, const QString& path) {
        return addresses.url(service, path);
    };
    const QString chatgptHost = addresses.base(Service::chatgptWebsite).host();
    const QString grokHost = addresses.base(Service::grokWebsite).host();
    const QString grokAccountsDomain = parentDomain(addresses.base(Service::grokAccounts).host());
    const QString cursorHost = addresses.base(Service::cursorWebsite).host();

    QUrl grokLogin = at(Service::grokAccounts, QStringLiteral("/sign-in"));
    QUrlQuery redirect;
    // Names the website to return to after the sign-in, in the accounts host's own spelling.
    redirect.addQueryItem(QStringLiteral("redirect"),
                          QString(SiteLabels::grok).replace(u'.', u'-'));
    grokLogin.setQuery(redirect);

    // The website's own host must stay first, because isLoggedInURL looks only at that entry. The
    // sign-in domain is added only if it differs, ignoring case as host names do: a website at
    // "x.ai" with accounts at "accounts.x.ai" would give one entry.
    QStringList grokHosts{grokHost};
    if (grokAccountsDomain.compare(grokHost, Qt::CaseInsensitive) != 0) {
        grokHosts.append(grokAccountsDomain);
    }

    QMap<QString, WebProvider> table;
    // The key must equal the id inside: readers are looked up by the key but report the id as
    // their tool. The empty cookie list makes WebUsage::mayAsk fall back to the general test for a
    // live cookie of the site.
    table.insert(QStringLiteral("codex"),
                 WebProvider{QStringLiteral("codex"),
                             QStringLiteral("ChatGPT"),
                             SiteLabels::chatgpt,
                             at(Service::chatgptWebsite, QStringLiteral("/")),
                             at(Service::chatgptWebsite, QStringLiteral("/auth/login")),
                             {QStringLiteral("/"), QStringLiteral("/c/"), QStringLiteral("/codex"),
                              QStringLiteral("/g/"), QStringLiteral("/gpts")},
                             WebScripts::chatgpt(),
                             {},
                             {chatgptHost}});
    // Either of the two cookie names is enough to ask, and it may be set for the website or for
    // the sign-in domain.
    table.insert(QStringLiteral("grok"),
                 WebProvider{QStringLiteral("grok"),
                             QStringLiteral("Grok"),
                             SiteLabels::grok,
                             at(Service::grokWebsite, QStringLiteral("/")),
                             grokLogin,
                             {QStringLiteral("/"), QStringLiteral("/chat"), QStringLiteral("/c/"),
                              QStringLiteral("/project")},
                             WebScripts::grok(),
                             {QStringLiteral("sso"), QStringLiteral("sso-rw")},
                             grokHosts});
    // The login window starts on a path that also counts as signed in, so the address test can
    // pass on the very first load. The verify script's answer then decides.
    table.insert(QStringLiteral("cursor"),
                 WebProvider{QStringLiteral("cursor"),
                             QStringLiteral("Cursor"),
                             SiteLabels::cursor,
                             at(Service::cursorWebsite, QStringLiteral("/dashboard")),
                             at(Service::cursorWebsite, QStringLiteral("/dashboard")),
                             {QStringLiteral("/dashboard"), QStringLiteral("/settings"),
                              QStringLiteral("/agents")},
                             WebScripts::cursor(),
                             {QStringLiteral("WorkosCursorSessionToken"),
                              QStringLiteral("__Secure-next-auth.session-token"),
                              QStringLiteral("next-auth.session-token")},
                             {cursorHost}});
    return table;
}

bool WebProvider::isLoggedInURL(const QUrl& url, const WebProvider& provider) {
    // The check for an empty list must come before first(), which needs an entry. A page on the
    // separate sign-in domain fails here, even though its cookies belong to the site.
    if (url.host().isEmpty() || provider.hosts.isEmpty() ||
        !CookieRecord::domainMatches(url.host(), provider.hosts.first())) {
        return false;
    }
    const QString path = url.path();
    for (const QString& entry : provider.loggedInPaths) {
        // Every absolute path starts with "/", so as a prefix it would accept "/auth/login" too;
        // it must match exactly. The others are plain prefixes: "/c/" accepts "/c/abc" but not
        // "/c".
        if (entry == QLatin1String("/") ? path == entry : path.startsWith(entry)) {
            return true;
        }
    }
    return false;
}
