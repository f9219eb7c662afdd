/*
 * Owns the web engine's profile and the record of its cookies. The profile is made at the first
 * call of profile(), and from then on the cookie store's signals feed the record, which is saved
 * from the event loop. cookies() answers from the record alone and so makes no profile.
 * setCookie() and removeCookies() hand the work to the engine and then wait for its signals, each
 * with a deadline, so neither waits for ever.
 */
#include "platform/web/WebProfile.h"

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/web/OneShot.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkCookie>
#include <QPointer>
#include <QSet>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

// How long a log-out waits for the engine to confirm that the cookies are gone.
constexpr double kRemovalWait = 5.0;

// A relative XDG_CACHE_HOME is ignored, as if it were not set.
QString cacheHome() {
    const QString value = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    return Paths::home() + QStringLiteral("/.cache");
}

}  // namespace

const QString WebProfile::safariUserAgent = QStringLiteral(
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/26.0 Safari/605.1.15");

// Members are initialised in the order of their declaration, so offTheRecord_ and storageFolder_
// must stay declared before record_, which is built from them. Off the record, the cookie record
// gets no path and stays in memory.
WebProfile::WebProfile(const Environment& env, QObject* parent)
    : QObject(parent),
      clock_(env.clock),
      offTheRecord_(env.simulateFreshInstall),
      storageFolder_(Paths::dataHome() + QStringLiteral("/meterwick/web")),
      cacheFolder_(cacheHome() + QStringLiteral("/meterwick/web")),
      record_(offTheRecord_ ? std::make_unique<CookieRecord>()
                            : std::make_unique<CookieRecord>(storageFolder_ +
                                                             QStringLiteral("/cookies.json"))) {}

// Catches changes whose queued save has not run yet; it is dropped along with this object.
WebProfile::~WebProfile() {
    record_->save();
}

QWebEngineProfile* WebProfile::profile() {
    if (!profile_) {
        makeProfile();
    }
    return profile_;
}

void WebProfile::makeProfile() {
    if (offTheRecord_) {
        // A profile without a name is off the record: the engine keeps its data in memory.
        profile_ = new QWebEngineProfile(this);
    } else {
        QDir().mkpath(storageFolder_);
        // Set at every start, so a folder that already existed with wider permissions is narrowed
        // to its owner too.
        QFile::setPermissions(storageFolder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        profile_ = new QWebEngineProfile(QStringLiteral("meterwick"), this);
        profile_->setPersistentStoragePath(storageFolder_);
        profile_->setCachePath(cacheFolder_);
        // Cookies without an expiry date are kept on disk as well, so sign-ins that rest on
        // session cookies outlast a restart.
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    }
    profile_->setHttpUserAgent(safariUserAgent);
    // Sign-in pages open other providers' sign-in pages in new windows from script.
    profile_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);

    QWebEngineCookieStore* store = profile_->cookieStore();
    const auto changed = [this] {
        if (saveQueued_) {
            return;
        }
        // Sites set cookies in bursts: write the record once per burst.
        saveQueued_ = true;
        // With twenty cookies reported in one go, the first queues the save and the other nineteen
        // return early; the single save then writes all twenty.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the save, so that a later change queues a new one.
                saveQueued_ = false;
                record_->save();
            },
            Qt::QueuedConnection);
    };
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [this, changed](const QNetworkCookie& cookie) {
                record_->added(cookie);
                changed();
            });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [this, changed](const QNetworkCookie& cookie) {
                record_->removed(cookie);
                changed();
            });
}

QList<CookieRecord::Entry> WebProfile::cookies() const {
    return record_->entries();
}

// Returns true once the engine reports the cookie as added, and false when no such report came in
// time, which does not prove that it was not stored. The parameters are taken by value because
// they must outlive the suspension.
QCoro::Task<bool> WebProfile::setCookie(QNetworkCookie cookie, QUrl origin,
                                        double deadlineSeconds) {
    // A cookie without a domain belongs to the origin's host, so that is the domain to look for in
    // the report.
    const QString domain = cookie.domain().isEmpty() ? origin.host() : cookie.domain();
    const auto isOurs = [cookie, domain](const QNetworkCookie& added) {
        const auto bare = [](const QString& name) {
            return name.startsWith(QLatin1Char('.')) ? name.mid(1).toLower() : name.toLower();
        };
        // The domain is compared without its leading dot and without case, so ".Example.com"
        // equals "example.com"; name, value and path must be equal as they stand.
        return added.name() == cookie.name() && added.value() == cookie.value() &&
               added.path() == cookie.path() && bare(added.domain()) == bare(domain);
    };
    QWebEngineCookieStore* store = profile()->cookieStore();
    auto done = std::make_shared<OneShot<bool>>();
    // Connected before the cookie is handed over, so the report cannot be missed.
    const QMetaObject::Connection watch = connect(store, &QWebEngineCookieStore::cookieAdded, this,
                                                  [done, isOurs](const QNetworkCookie& added) {
                                                      if (isOurs(added)) {
                                                          done->settle(true);
                                                      }
                                                  });
    clock_.callAfter(deadlineSeconds, this, [done] { done->settle(false); });
    store->setCookie(cookie, origin);
    const bool stored = co_await *done;
    QObject::disconnect(watch);
    co_return stored;
}

// Takes the matching cookies out of the record at once, asks the engine to delete them, and
// returns when each one still expected has been reported as removed, or after kRemovalWait
// seconds. The caller is not told which of the two it was.
QCoro::Task<> WebProfile::removeCookies(std::function<bool(const QString& domain)> matches) {
    const QDateTime now = clock_.now();
    const auto keyOf = [](const QString& name, const QString& domain, const QString& path) {
        // The line breaks keep the parts apart: without them, "ab" with "c" and "a" with "bc"
        // would give the same key.
        return name + QLatin1Char('\n') + domain + QLatin1Char('\n') + path;
    };
    auto outstanding = std::make_shared<QSet<QString>>();
    QList<QNetworkCookie> doomed;
    for (const CookieRecord::Entry& entry : record_->entries()) {
        if (!matches(entry.domain)) {
            continue;
        }
        // The value is left empty because the record has none; name, domain and path identify the
        // cookie.
        QNetworkCookie cookie(entry.name.toUtf8(), QByteArray());
        cookie.setDomain(entry.domain);
        cookie.setPath(entry.path);
        cookie.setSecure(entry.secure);
        doomed.append(cookie);
        // A cookie past its expiry may already be gone without a word; don't wait for it.
        if (!entry.expires || *entry.expires > now) {
            outstanding->insert(keyOf(entry.name, entry.domain, entry.path));
        }
    }
    // Leaves before profile() is called, so a removal with nothing to remove does not start the
    // engine.
    if (doomed.isEmpty()) {
        co_return;
    }
    QWebEngineCookieStore* store = profile()->cookieStore();
    auto done = std::make_shared<OneShot<bool>>();
    const QMetaObject::Connection watch =
        connect(store, &QWebEngineCookieStore::cookieRemoved, this,
                [outstanding, done, keyOf](const QNetworkCookie& cookie) {
                    // Removals of other cookies arrive here too; their keys are not in the set, so
                    // they change nothing.
                    outstanding->remove(
                        keyOf(QString::fromUtf8(cookie.name()), cookie.domain(), cookie.path()));
                    if (outstanding->isEmpty()) {
                        done->settle(true);
                    }
                });
    clock_.callAfter(kRemovalWait, this, [done] { done->settle(false); });
    for (const QNetworkCookie& cookie : std::as_const(doomed)) {
        // The engine's later report finds the entry already gone and does not mark the record
        // dirty again.
        record_->removed(cookie);
        store->deleteCookie(cookie);
    }
    // Written before the wait, so the record on disk does not depend on the engine's answer.
    record_->save();
    // When every matching cookie has expired, no report may ever come. Settling here makes the
    // wait below return at once; if the slot is already settled, this does nothing.
    if (outstanding->isEmpty()) {
        done->settle(true);
    }
    co_await *done;
    QObject::disconnect(watch);
}
