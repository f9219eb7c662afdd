// The website readers' rules that need no browser: addresses, cookie domains, bar and date
// mapping, error texts, the provider table and the saved cookie record.
#include "model/ServiceAddresses.h"
#include "model/SiteLabels.h"
#include "platform/Defaults.h"
#include "platform/web/CookieRecord.h"
#include "readers/web/ClaudeWebUsage.h"
#include "readers/web/WebProvider.h"
#include "readers/web/WebUsage.h"
#include "readers/web/WebUsageError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// Qt parses only whole documents, an object or an array, so the text is wrapped in brackets and
// the first element taken out. That lets a table row hold a bare value: `42` becomes `[42]` and
// comes back as the number 42, and `null` comes back as null.
QJsonValue json(const char* text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// Text that does not parse gives an invalid date, which the date table would take to mean "no date
// expected", so a typo here changes what a row checks.
QDateTime utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

}  // namespace

// Qt Test runs a slot ending in `_data` first, then calls the slot of the same name once per row.
// One object serves the whole run, so the members below are shared and the tests must leave them
// as they found them.
class TestWebReaderLogic : public QObject {
    Q_OBJECT

    Defaults defaults_;  // in memory: every address at its default
    // Built from `defaults_`, so it has to be declared after it: members are initialised in the
    // order of declaration.
    QMap<QString, WebProvider> providers_ = WebProvider::all(ServiceAddresses(defaults_));

private slots:
    void providerTable() {
        // A map returns its keys sorted, so the expected list is alphabetical. Claude is absent
        // because it has a reader class of its own; a provider added to the table must be added
        // here too.
        QCOMPARE(providers_.keys(), (QStringList{"codex", "cursor", "grok"}));
        const WebProvider& codex = providers_["codex"];
        QCOMPARE(codex.name, "ChatGPT");
        QCOMPARE(codex.site, SiteLabels::chatgpt);
        QCOMPARE(codex.home, QUrl("https://chatgpt.com/"));
        QCOMPARE(codex.login, QUrl("https://chatgpt.com/auth/login"));
        // No names listed means that any cookie of the site lets the reader ask, unlike Grok and
        // Cursor, which wait for particular ones.
        QVERIFY(codex.authCookies.isEmpty());
        QVERIFY(codex.script.contains("/backend-api/wham/usage"));

        const WebProvider& grok = providers_["grok"];
        QCOMPARE(grok.login.host(), "accounts.x.ai");
        QCOMPARE(grok.login.path(), "/sign-in");
        // The presence of the return address is checked, not its value.
        QVERIFY(QUrlQuery(grok.login).hasQueryItem("redirect"));
        // Sign-in takes place on accounts.x.ai, so cookies set under x.ai have to count for Grok
        // as well as those of grok.com.
        QCOMPARE(grok.hosts, (QStringList{"grok.com", "x.ai"}));
        QCOMPARE(grok.authCookies, (QStringList{"sso", "sso-rw"}));

        const WebProvider& cursor = providers_["cursor"];
        QCOMPARE(cursor.home, QUrl("https://cursor.com/dashboard"));
        // The login window therefore opens on an address that already counts as signed in, and has
        // to rely on the script to confirm it.
        QCOMPARE(cursor.login, cursor.home);
        QCOMPARE(cursor.authCookies.size(), 3);
    }

    void providerFollowsConfiguredAddress() {
        // A separate store, so that the changed address does not reach the providers the other
        // tests share.
        Defaults local;
        local.setString(ServiceAddresses::settingKey(ServiceAddresses::Service::cursorWebsite),
                        "http://127.0.0.1:4567");
        const WebProvider cursor = WebProvider::all(ServiceAddresses(local))["cursor"];
        // The configured address replaces scheme, host and port while the path stays. The host
        // list below drops the port, since cookie domains carry none.
        QCOMPARE(cursor.home, QUrl("http://127.0.0.1:4567/dashboard"));
        QCOMPARE(cursor.hosts, QStringList{"127.0.0.1"});
        QCOMPARE(cursor.site, "cursor.com");  // the label never moves
    }

    void providerSignedInAddresses_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("chatgpt root") << "codex"
                                      << "https://chatgpt.com/" << true;
        // "/" is a prefix of every path, so treating it like the other entries would make the
        // login page count as signed in and close the window at once.
        QTest::newRow("root entry matches only the root")
            << "codex"
            << "https://chatgpt.com/auth/login" << false;
        QTest::newRow("chatgpt conversation") << "codex"
                                              << "https://chatgpt.com/c/123" << true;
        QTest::newRow("prefix /codex") << "codex"
                                       << "https://chatgpt.com/codex/tasks" << true;
        QTest::newRow("subdomain") << "codex"
                                   << "https://www.chatgpt.com/gpts" << true;
        // The text ends in "chatgpt.com", but a subdomain needs a dot before the name; a bare
        // comparison of endings would let this through.
        QTest::newRow("other site with the name as suffix") << "codex"
                                                            << "https://notchatgpt.com/" << false;
        // x.ai is among Grok's hosts for its cookies, yet landing there is the start of a sign-in,
        // not its end.
        QTest::newRow("grok sign-in host is not signed in") << "grok"
                                                            << "https://accounts.x.ai/" << false;
        QTest::newRow("grok project") << "grok"
                                      << "https://grok.com/project/9" << true;
        QTest::newRow("cursor start page") << "cursor"
                                           << "https://cursor.com/dashboard" << true;
        QTest::newRow("cursor root") << "cursor"
                                     << "https://cursor.com/" << false;
        // The path alone would match Cursor's entry; without a host the address must still be
        // refused.
        QTest::newRow("no host") << "cursor"
                                 << "file:///dashboard" << false;
    }
    void providerSignedInAddresses() {
        QFETCH(QString, tool);
        QFETCH(QString, url);
        QFETCH(bool, signedIn);
        // Indexing the map with an unknown tool would insert an empty provider instead of failing,
        // so the rows must use the table's own keys.
        QCOMPARE(WebProvider::isLoggedInURL(QUrl(url), providers_[tool]), signedIn);
    }

    void claudeSignedInAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("new chat") << "https://claude.ai/new" << true;
        QTest::newRow("root") << "https://claude.ai/" << true;
        QTest::newRow("projects by prefix") << "https://claude.ai/projects" << true;
        QTest::newRow("login") << "https://claude.ai/login" << false;
        // Claude's check wants the exact host, where the providers' check above accepts
        // subdomains.
        QTest::newRow("subdomain") << "https://www.claude.ai/new" << false;
        QTest::newRow("other host") << "https://notclaude.ai/new" << false;
    }
    void claudeSignedInAddresses() {
        QFETCH(QString, url);
        QFETCH(bool, signedIn);
        QCOMPARE(ClaudeWebUsage::isClaudeLoggedInURL(QUrl(url), "claude.ai"), signedIn);
    }

    // The match runs one way: a cookie's domain may be the host or lie below it, leaving aside a
    // leading dot and the case of letters.
    void cookieDomains_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same host") << "cursor.com"
                                   << "cursor.com" << true;
        QTest::newRow("domain cookie") << ".cursor.com"
                                       << "cursor.com" << true;
        QTest::newRow("subdomain") << "www.cursor.com"
                                   << "cursor.com" << true;
        QTest::newRow("case") << ".Cursor.COM"
                              << "cursor.com" << true;
        QTest::newRow("longer name, same ending") << "notcursor.com"
                                                  << "cursor.com" << false;
        // A cookie of a parent domain is not the site's own, so signing out of the site must not
        // claim it.
        QTest::newRow("parent domain") << "com"
                                       << "cursor.com" << false;
        // Every text ends with the empty one, so a plain comparison of endings could match all
        // cookies here.
        QTest::newRow("empty host") << "cursor.com"
                                    << "" << false;
        QTest::newRow("address") << "127.0.0.1"
                                 << "127.0.0.1" << true;
    }
    void cookieDomains() {
        QFETCH(QString, domain);
        QFETCH(QString, host);
        QFETCH(bool, matches);
        QCOMPARE(CookieRecord::domainMatches(domain, host), matches);
    }

    // For rows that are not valid, `percent` is a filler and is not compared.
    void bars_data() {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("percent");
        QTest::newRow("plain") << R"({"id":"a","label":"A","percent":42.5})" << true << 42.5;
        // Out-of-range numbers are clamped and the bar kept, while a field of the wrong type or a
        // missing label drops the whole bar.
        QTest::newRow("over 100 is 100")
            << R"({"id":"a","label":"A","percent":130})" << true << 100.0;
        QTest::newRow("negative is 0") << R"({"id":"a","label":"A","percent":-5})" << true << 0.0;
        QTest::newRow("percent as text")
            << R"({"id":"a","label":"A","percent":"42"})" << false << 0.0;
        QTest::newRow("no label") << R"({"id":"a","percent":1})" << false << 0.0;
        QTest::newRow("numeric id") << R"({"id":1,"label":"A","percent":1})" << false << 0.0;
        QTest::newRow("not an object") << R"([1])" << false << 0.0;
    }
    void bars() {
        QFETCH(QString, bar);
        QFETCH(bool, valid);
        QFETCH(double, percent);
        const std::optional<LimitBar> parsed = WebUsage::parseBar(json(bar.toUtf8()));
        QCOMPARE(parsed.has_value(), valid);
        if (valid) {
            QCOMPARE(parsed->percent, percent);
            QCOMPARE(parsed->id, "a");
            QVERIFY(!parsed->wasReset);
        }
    }

    // Numbers are rounded to the nearest minute and ISO texts are kept exact. 1772360129 is
    // 10:15:29, or 29539335.48 minutes, which rounds to 29539335 and so to 10:15:00.
    void resetDates_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDateTime>("date");  // invalid: no date
        const QDateTime minute = utc("2026-03-01T10:15:00Z");
        QTest::newRow("seconds round down") << "1772360129" << minute;  // 10:15:29
        QTest::newRow("seconds, half a minute rounds up")
            << "1772360070" << utc("2026-03-01T10:15:00Z");  // 10:14:30
        // Seconds and milliseconds both arrive as bare numbers, so the size of the number has to
        // tell them apart.
        QTest::newRow("milliseconds, same time") << "1772360129000" << minute;
        // This is 10:14:59.9995, which rounds up to the same minute; the half millisecond must not
        // make the value unreadable.
        QTest::newRow("milliseconds with fraction") << "1772360099999.5" << minute;
        QTest::newRow("ISO with fraction keeps its seconds")
            << R"("2026-03-01T10:15:29.250Z")" << utc("2026-03-01T10:15:29.250Z");
        QTest::newRow("ISO without fraction keeps its seconds")
            << R"("2026-03-01T12:15:29+02:00")" << utc("2026-03-01T10:15:29Z");
        // Without a zone the text does not name one moment, so it is refused rather than read as
        // local time.
        QTest::newRow("text without zone") << R"("2026-03-01T10:15:29")" << QDateTime();
        QTest::newRow("numeric text") << R"("1772360129")" << QDateTime();
        QTest::newRow("null") << "null" << QDateTime();
        QTest::newRow("boolean") << "true" << QDateTime();
        // The value does not fit a 64-bit integer, so it has to be rejected before any conversion
        // to one.
        QTest::newRow("far beyond any calendar") << "1e300" << QDateTime();
    }
    void resetDates() {
        QFETCH(QString, value);
        QFETCH(QDateTime, date);
        const std::optional<QDateTime> parsed = WebUsage::parseResetDate(json(value.toUtf8()));
        // An invalid expected date stands for "nothing parsed", which lets one column cover both
        // outcomes.
        QCOMPARE(parsed.has_value(), date.isValid());
        if (parsed) {
            QCOMPARE(*parsed, date);
        }
    }

    void errorTextsNameTheFailingSite_data() {
        QTest::addColumn<QString>("site");
        QTest::newRow("claude") << SiteLabels::claude;
        QTest::newRow("cursor") << SiteLabels::cursor;
        QTest::newRow("grok") << SiteLabels::grok;
    }
    void errorTextsNameTheFailingSite() {
        QFETCH(QString, site);
        QCOMPARE(WebUsageError::http(site, 403).description(), site + " error 403");
        QCOMPARE(WebUsageError::http(site, 0).description(), site + " error 0");
        QCOMPARE(WebUsageError::notLoggedIn(site).description(), "Not logged in to " + site);
        QCOMPARE(WebUsageError::rateLimited(site).description(), site + " asked to wait");
        // This text is the same for all sites and leaves the name out.
        QCOMPARE(WebUsageError::badResponse(site).description(),
                 QString::fromUtf8("The website changed \u2014 we're on it. Numbers return "
                                   "after an app update."));
        // A missing sign-in has a kind of its own, so callers can tell it from other failures
        // without comparing texts.
        QCOMPARE(WebUsageError::notLoggedIn(site).toReadError().kind, ReadError::Kind::notLoggedIn);
        QCOMPARE(WebUsageError::rateLimited(site).toReadError().kind, ReadError::Kind::other);
    }

    void cookieRecordSurvivesRestartWithoutValues() {
        QTemporaryDir dir;
        const QString path = dir.filePath("cookies.json");
        // Given no expiry date, this is a session cookie, and its value is a text that can be
        // searched for in the file afterwards.
        QNetworkCookie session("sso", "secret-token-value");
        session.setDomain(".grok.com");
        session.setPath("/");
        QNetworkCookie dated("other", "x");
        dated.setDomain("cursor.com");
        dated.setPath("/");
        dated.setExpirationDate(utc("2027-01-01T00:00:00Z"));
        QNetworkCookie gone("gone", "y");
        gone.setDomain("cursor.com");
        {
            // The inner scope ends this record before the file is looked at, so the checks below
            // rest on what was written to disk.
            CookieRecord record(path);
            record.added(session);
            record.added(dated);
            record.added(gone);
            record.removed(gone);
            record.save();
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("secret-token-value"));
        // Masking with the two read bits and comparing with no permissions shows that neither the
        // group nor others can read the file.
        QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        const CookieRecord reopened(path);
        const QList<CookieRecord::Entry> entries = reopened.entries();
        // Three cookies were added and one removed again before saving.
        QCOMPARE(entries.size(), 2);
        const auto sso = std::find_if(entries.begin(), entries.end(),
                                      [](const auto& entry) { return entry.name == "sso"; });
        QVERIFY(sso != entries.end());
        // The value itself is not stored, just whether there was one, which is what lets an empty
        // sign-in cookie be told from a real one after a restart.
        QVERIFY(sso->hasValue);
        // The session cookie is still in the record after reopening, with no expiry made up for
        // it.
        QVERIFY(!sso->expires);
        QVERIFY(sso->belongsTo("grok.com"));
        const auto other = std::find_if(entries.begin(), entries.end(),
                                        [](const auto& entry) { return entry.name == "other"; });
        QCOMPARE(other->expires, utc("2027-01-01T00:00:00Z"));
    }
};

// Runs with a core application alone, so these tests need neither a display nor the browser
// engine.
QTEST_GUILESS_MAIN(TestWebReaderLogic)
#include "tst_webreaderlogic.moc"
