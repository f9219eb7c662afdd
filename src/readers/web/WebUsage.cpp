/*
 * Turns a website script's JSON answer into limit bars and supplies what the hidden page reader
 * needs for one provider. Before a read, mayAsk checks the cookies in the profile; afterwards
 * readAnswer tries a downloaded reader on the raw data and then the script's own bars. The
 * provider's host list decides which cookies count, both for asking and for logging out.
 */
#include "readers/web/WebUsage.h"

#include "platform/Clock.h"
#include "platform/web/WebProfile.h"
#include "readers/DownloadedReaders.h"
#include "readers/InternetDate.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

// Dates a QDateTime holds comfortably (years 1 to 9999), in seconds since 1970.
constexpr double kEarliest = -62135596800.0;
constexpr double kLatest = 253402300799.0;

}  // namespace

// The base class is initialised first, so it copies the id, site and home address before the
// provider is moved into its member.
WebUsage::WebUsage(WebProfile& profile, WebProvider provider, const DownloadedReaders& downloaded,
                   QObject* parent)
    : HiddenPageReader(profile, provider.id, provider.site, provider.home, parent),
      provider_(std::move(provider)),
      downloaded_(downloaded) {}

// One and the same cookie must pass every test: name, value, host and expiry. A cookie without an
// expiry date counts as live; one that expires exactly now doesn't.
bool WebUsage::hasAuthCookie() {
    const QDateTime now = clock().now();
    const QList<CookieRecord::Entry> cookies = profile().cookies();
    return std::any_of(cookies.begin(), cookies.end(), [&](const CookieRecord::Entry& cookie) {
        return provider_.authCookies.contains(cookie.name) && cookie.hasValue &&
               std::any_of(provider_.hosts.begin(), provider_.hosts.end(),
                           [&](const QString& host) { return cookie.belongsTo(host); }) &&
               (!cookie.expires || *cookie.expires > now);
    });
}

bool WebUsage::mayAsk() {
    return provider_.authCookies.isEmpty() ? HiddenPageReader::mayAsk() : hasAuthCookie();
}

std::optional<LimitBar> WebUsage::parseBar(const QJsonValue& value) {
    // A value that isn't an object gives an empty object here, so the lookups are harmless and the
    // check below rejects it.
    const QJsonObject bar = value.toObject();
    const QJsonValue id = bar.value(QStringLiteral("id"));
    const QJsonValue label = bar.value(QStringLiteral("label"));
    const QJsonValue percent = bar.value(QStringLiteral("percent"));
    if (!value.isObject() || !id.isString() || !label.isString() || !percent.isDouble()) {
        return std::nullopt;
    }
    LimitBar limit;
    limit.id = id.toString();
    limit.label = label.toString();
    limit.percent = std::max(0.0, std::min(100.0, percent.toDouble()));
    // A missing or unreadable date doesn't reject the bar; it only leaves the reset time empty.
    limit.resetsAt = parseResetDate(bar.value(QStringLiteral("resetsAt")));
    return limit;
}

std::optional<QDateTime> WebUsage::parseResetDate(const QJsonValue& value) {
    if (value.isDouble()) {
        double seconds = value.toDouble();
        // As seconds, 1e10 lies in the year 2286, so larger numbers are taken as milliseconds:
        // 1700000000000 becomes 1700000000.
        if (seconds > 1e10) {
            seconds /= 1000;
        }
        // Rounds to the nearest minute: 1700000029 / 60 is about 28333333.8, which gives 28333334
        // and so 1700000040. Answers a few seconds apart thus usually give the same time.
        const double minutes = std::round(seconds / 60);
        const double rounded = minutes * 60;
        // Must come before the cast, since converting a double that qint64 cannot hold is
        // undefined.
        if (!std::isfinite(rounded) || rounded < kEarliest || rounded > kLatest) {
            return std::nullopt;
        }
        return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(rounded), Qt::UTC);
    }
    if (value.isString()) {
        return InternetDate::parse(value.toString(), InternetDate::Fraction::either);
    }
    return std::nullopt;
}

LimitsResult WebUsage::readAnswer(const QJsonObject& answer, const QDateTime& now) {
    const QJsonValue plan = answer.value(QStringLiteral("plan"));
    const std::optional<QString> answeredPlan =
        plan.isString() ? std::optional<QString>(plan.toString()) : std::nullopt;

    // With no enabled reader, or one that gets nothing from the raw data, control falls through to
    // the script's bars. A plan found by the reader wins over the script's plan.
    if (answer.contains(QStringLiteral("raw"))) {
        if (const std::optional<RemoteReader> reader = downloaded_.enabled(toolId())) {
            if (const auto read = reader->apply(answer.value(QStringLiteral("raw")), now)) {
                return LimitsResult::success(read->bars, read->plan ? read->plan : answeredPlan);
            }
        }
    }

    // A list with anything but objects in it counts as no list at all.
    QJsonArray items = answer.value(QStringLiteral("bars")).toArray();
    if (!std::all_of(items.begin(), items.end(),
                     [](const QJsonValue& v) { return v.isObject(); })) {
        items = {};
    }
    QList<LimitBar> bars;
    // An object that parseBar rejects is skipped alone, whereas a non-object has already emptied
    // the list. A good bar beside an object without an id gives one bar; beside the number 5 it
    // gives a failure.
    for (const QJsonValue& item : std::as_const(items)) {
        if (const std::optional<LimitBar> bar = parseBar(item)) {
            bars.append(*bar);
        }
    }
    if (bars.isEmpty()) {
        // The plan goes along with the failure, so it isn't lost when the bars are unreadable.
        return LimitsResult::failure(error(WebUsageError::Kind::badResponse).toReadError(),
                                     answeredPlan);
    }
    return LimitsResult::success(bars, answeredPlan);
}

bool WebUsage::ownsCookieDomain(const QString& domain) const {
    return std::any_of(provider_.hosts.begin(), provider_.hosts.end(), [&](const QString& host) {
        return CookieRecord::domainMatches(domain, host);
    });
}

LoginSetup WebUsage::loginSetup() const {
    // The address test captures its own copy of the provider, so it doesn't depend on this
    // reader's lifetime.
    const WebProvider provider = provider_;
    return LoginSetup{
        QStringLiteral("Log in to ") + provider_.name, provider_.login,
        [provider](const QUrl& url) { return WebProvider::isLoggedInURL(url, provider); },
        provider_.script};
}
