// The login window in a real X server against fake websites: it closes itself and calls its
// completion once the site lands on a signed-in address (and, for the providers, the site's own
// script confirms it), and the pages it opens get windows of their own.
#include "FakeSites.h"
#include "Fixtures.h"
#include "TestEnvironment.h"
#include "TestRun.h"
#include "platform/web/LoadDeadline.h"
#include "platform/web/WebProfile.h"
#include "readers/DownloadedReaders.h"
#include "readers/web/ClaudeWebUsage.h"
#include "readers/web/WebReaders.h"
#include "readers/web/WebUsage.h"

#include <QNetworkCookie>
#include <QSignalSpy>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// The browser engine answers in well under a second, but on a busy two-core machine beside other
// tests a page has been seen to take half a minute: the waits end as soon as it is there.
constexpr int kEngineWait = 60000;

using Response = FakeHttpServer::Response;

Response redirectTo(const QByteArray& path) {
    return Response{302, {}, {{"Location", path}}, false};
}

}  // namespace

class TestLoginWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> world_;
    std::unique_ptr<FakeSites> sites_;
    DownloadedReaders downloaded_;
    std::unique_ptr<WebReaders> readers_;

private slots:
    void initTestCase() {
        world_ = std::make_unique<TestEnvironment>();
        sites_ = std::make_unique<FakeSites>();
        sites_->pointAt(*world_->defaults);
        world_->reopenDefaults();
        readers_ = std::make_unique<WebReaders>(*world_->env, downloaded_);
    }
    void cleanupTestCase() {
        readers_.reset();
        sites_.reset();
        world_.reset();
    }

    void providerSignInThroughRedirect() {
        FakeHttpServer& site = sites_->chatgpt;
        site.on("GET", "/auth/login", redirectTo("/"));
        site.on("GET", "/api/auth/session", Response::json(R"({"accessToken":"t"})"));
        site.on("GET", "/backend-api/wham/usage", Response::json(fixture("codex/wham-usage.json")));
        WebUsage& reader = *readers_->instance("codex");
        // A signed-in user has a cookie of the site: without one the reader does not ask. The
        // engine takes cookies once a page exists.
        runTask(reader.ensureLoaded());
        QWebEngineCookieStore* cookies = readers_->profile().profile()->cookieStore();
        QSignalSpy added(cookies, &QWebEngineCookieStore::cookieAdded);
        cookies->setCookie(QNetworkCookie("session", "s"), site.baseUrl());
        QVERIFY(added.wait(kEngineWait));
        QVERIFY(runTask(reader.fetch()).ok());
        QVERIFY(reader.lastBars());

        int completions = 0;
        reader.showLogin([&] { ++completions; });
        QPointer<LoginWindow> window = reader.loginWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), "Log in to ChatGPT");
        QCOMPARE(window->size(), QSize(480, 680));
        QVERIFY(window->isVisible());

        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, kEngineWait);
        QVERIFY(!site.requests("/auth/login").isEmpty());
        QVERIFY(!reader.loginWindow());
        QTRY_VERIFY(!window);         // closed and released
        QVERIFY(!reader.lastBars());  // the reader was reset for the new sign-in
        // The completion went with the window: no second one can come.
        QCOMPARE(completions, 1);
    }

    void unconfirmedSignInKeepsTheWindow() {
        FakeHttpServer& site = sites_->cursor;
        // Cursor's start page is itself a signed-in address: the window checks at once.
        site.on("GET", "/api/usage-summary", Response::json(R"({"individualUsage":{}})"));
        WebUsage& reader = *readers_->instance("cursor");
        int first = 0;
        int second = 0;
        reader.showLogin([&] { ++first; });
        QPointer<LoginWindow> window = reader.loginWindow();
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(!site.requests("/api/usage-summary").isEmpty(), kEngineWait);
        QTRY_VERIFY(!window->view()->verifying());
        QVERIFY(!window->view()->finished());

        // Closed by hand, asked again: the same window and page come back.
        window->close();
        QVERIFY(!window->isVisible());
        reader.showLogin([&] { ++second; });
        QCOMPARE(reader.loginWindow(), window);
        QVERIFY(window->isVisible());

        site.on("GET", "/api/usage-summary", Response::json(fixture("cursor/usage-summary.json")));
        window->view()->web()->reload();
        QTRY_COMPARE_WITH_TIMEOUT(first, 1, kEngineWait);
        QVERIFY(!reader.loginWindow());
        // The window holds the only completion kept; once it is gone none can run.
        QTRY_VERIFY(!window);
        QCOMPARE(first, 1);
        QCOMPARE(second, 0);  // only the first completion runs
    }

    void claudeNeedsNoConfirmation() {
        FakeHttpServer& site = sites_->claude;
        site.on("GET", "/login", redirectTo("/new"));
        site.on("GET", "/new", FakeSites::page("New chat"));
        ClaudeWebUsage& reader = readers_->claude();
        int completions = 0;
        reader.showLogin([&] { ++completions; });
        QCOMPARE(reader.loginWindow()->windowTitle(), "Log in to Claude");
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, kEngineWait);
        QVERIFY(!reader.loginWindow());
        // No script was needed, so nothing beyond the pages themselves was asked.
        QVERIFY(site.requests("/api/organizations").isEmpty());
    }

    void popups() {
        FakeHttpServer& site = sites_->claude;
        site.on("GET", "/login", FakeSites::page("Sign in"));
        site.on("GET", "/opens-two",
                Response::html("<html><body><script>"
                               "window.open('/closes-itself');"
                               "window.open('/stays');"
                               "</script></body></html>"));
        site.on("GET", "/closes-itself",
                Response::html("<html><body><script>"
                               "setTimeout(function () { window.close(); }, 300);"
                               "</script></body></html>"));
        site.on("GET", "/stays", FakeSites::page("Provider"));
        site.on("GET", "/new", FakeSites::page("New chat"));

        ClaudeWebUsage& reader = readers_->claude();
        int completions = 0;
        reader.showLogin([&] { ++completions; });
        QPointer<LoginWindow> window = reader.loginWindow();
        QVERIFY(window);
        LoginWebView* view = window->view();
        QTRY_VERIFY_WITH_TIMEOUT(!site.requests("/login").isEmpty(), kEngineWait);
        view->web()->load(sites_->claude.baseUrl().resolved(QUrl("/opens-two")));

        QTRY_VERIFY_WITH_TIMEOUT(!site.requests("/stays").isEmpty(), kEngineWait);
        QTRY_VERIFY_WITH_TIMEOUT(!site.requests("/closes-itself").isEmpty(), kEngineWait);
        // The popup that closed itself is gone; the other one stays.
        QTRY_COMPARE_WITH_TIMEOUT(view->popups().size(), 1, kEngineWait);
        QPointer<QWidget> stays = view->popups().first();
        QCOMPARE(stays->windowTitle(), "Sign in");
        QCOMPARE(stays->size(), QSize(480, 640));
        QVERIFY(stays->isVisible());

        // A finished sign-in leaves the popup on screen.
        view->web()->load(sites_->claude.baseUrl().resolved(QUrl("/new")));
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, kEngineWait);
        // Whatever goes with the login window has gone once the window itself has.
        QTRY_VERIFY(!window);
        QVERIFY(stays);
        QVERIFY(stays->isVisible());
        stays->close();
    }

    void hangingStartPageIsStopped() {
        // A sign-in page that never arrives is given up after a minute; the window stays, with
        // no sign-in detected, and loads again when asked.
        FakeHttpServer& site = sites_->claude;
        site.on("GET", "/login", Response::never());
        site.clearRequests();
        ClaudeWebUsage& reader = readers_->claude();
        int completions = 0;
        reader.showLogin([&] { ++completions; });
        QPointer<LoginWindow> window = reader.loginWindow();
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(!site.requests("/login").isEmpty(), kEngineWait);
        QWebEnginePage* page = window->view()->web()->page();
        QTRY_VERIFY(page->isLoading());
        // A deadline that stops the page does so there and then, inside advance().
        world_->clock.advance(LoadDeadline::kLoadTimeout - 1);
        QVERIFY(page->isLoading());
        world_->clock.advance(1);
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!window->view()->finished());
        QCOMPARE(completions, 0);

        site.on("GET", "/login", redirectTo("/new"));
        site.on("GET", "/new", FakeSites::page("New chat"));
        window->view()->web()->reload();
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, kEngineWait);
        QTRY_VERIFY(!window);
    }
};

MW_WEB_TEST_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"
