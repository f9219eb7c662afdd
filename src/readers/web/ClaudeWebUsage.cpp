/*
 * Supplies what the hidden-page reader needs for the Claude website: the script, the reading of
 * its answer, the cookie test and the login window's setup. The base class runs the script only if
 * ownsCookieDomain() accepts a live cookie, and calls readAnswer() only when the answer reports no
 * error string. Host and login address are set once from the same service addresses, so the cookie
 * and login tests agree on the website.
 */
#include "readers/web/ClaudeWebUsage.h"

#include "model/ServiceAddresses.h"
#include "model/SiteLabels.h"
#include "platform/web/CookieRecord.h"
#include "readers/claude/ClaudeExtraUsage.h"
#include "readers/claude/ClaudeUsageMapping.h"
#include "readers/web/WebScripts.h"

namespace {

constexpr auto kService = ServiceAddresses::Service::claudeWebsite;

}  // namespace

// `downloaded` is kept by reference and must outlive the reader.
ClaudeWebUsage::ClaudeWebUsage(WebProfile& profile, const ServiceAddresses& addresses,
                               const DownloadedReaders& downloaded, QObject* parent)
    : HiddenPageReader(profile, QStringLiteral("claude"), SiteLabels::claude,
                       addresses.url(kService, QStringLiteral("/")), parent),
      host_(addresses.base(kService).host()),
      login_(addresses.url(kService, QStringLiteral("/login"))),
      downloaded_(downloaded) {}

bool ClaudeWebUsage::isClaudeLoggedInURL(const QUrl& url, const QString& claudeHost) {
    // Without the test for an empty host, an address that has no host would match an empty
    // `claudeHost`.
    if (url.host().compare(claudeHost, Qt::CaseInsensitive) != 0 || claudeHost.isEmpty()) {
        return false;
    }
    const QString path = url.path();
    if (path == QLatin1String("/")) {
        return true;
    }
    // These are plain prefixes: "/project" also covers "/projects" and "/project/abc", while
    // "/login" matches none.
    static const QStringList prefixes{QStringLiteral("/new"), QStringLiteral("/recents"),
                                      QStringLiteral("/chat"), QStringLiteral("/project"),
                                      QStringLiteral("/settings")};
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const QString& prefix) { return path.startsWith(prefix); });
}

QString ClaudeWebUsage::script() const {
    return WebScripts::claude();
}

LimitsResult ClaudeWebUsage::readAnswer(const QJsonObject& answer, const QDateTime& now) {
    const QJsonValue usage = answer.value(QStringLiteral("usage"));
    if (!usage.isObject()) {
        return LimitsResult::failure(error(WebUsageError::Kind::badResponse).toReadError());
    }
    const QJsonValue plan = answer.value(QStringLiteral("plan"));
    LimitsResult mapped = parseClaudeUsage(usage.toObject(), now, downloaded_);
    // The plan named beside the usage object replaces the one parseClaudeUsage() may have set.
    if (plan.isString()) {
        mapped.plan = plan.toString();
    }
    if (!mapped.ok()) {
        return mapped;
    }
    std::optional<QString> balance;
    const QJsonValue prepaid = answer.value(QStringLiteral("prepaid"));
    if (prepaid.isObject()) {
        balance = parsePrepaidBalance(prepaid.toObject());
    }
    std::optional<LimitBar> extra;
    const QJsonValue overage = answer.value(QStringLiteral("overage"));
    if (overage.isObject()) {
        extra = makeExtraUsageBar(overage.toObject(), balance, now);
    }
    const QJsonValue inner = usage.toObject().value(QStringLiteral("extra_usage"));
    // The usage object's own figures are tried only when `overage` gave no bar, so at most one
    // extra bar is appended here.
    if (!extra && inner.isObject()) {
        extra = makeExtraUsageBar(inner.toObject(), balance, now);
    }
    if (extra) {
        mapped.bars.append(*extra);
    }
    return mapped;
}

bool ClaudeWebUsage::ownsCookieDomain(const QString& domain) const {
    // This test also picks the cookies logOut() removes, so changing it changes both when the site
    // is asked and what signing out deletes.
    return CookieRecord::domainMatches(domain, host_) ||
           domain.contains(QLatin1String("anthropic"), Qt::CaseInsensitive);
}

LoginSetup ClaudeWebUsage::loginSetup() const {
    // The callback gets its own copy of the host and so does not depend on the reader's lifetime.
    const QString host = host_;
    return LoginSetup{QStringLiteral("Log in to Claude"), login_,
                      [host](const QUrl& url) { return isClaudeLoggedInURL(url, host); },
                      std::nullopt};
}
