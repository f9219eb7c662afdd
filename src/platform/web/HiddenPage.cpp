#include "platform/web/HiddenPage.h"

#include "platform/Clock.h"
#include "platform/web/LoadDeadline.h"
#include "platform/web/WebProfile.h"

#include <QPointer>
#include <QWebEnginePage>

HiddenPage::HiddenPage(WebProfile& profile, QUrl home, QObject* parent)
    : QObject(parent), profile_(profile), home_(std::move(home)) {}

HiddenPage::~HiddenPage() {
    // The page must go before the profile it belongs to. Its waiters are let go now, while all
    // they use still exists: nothing would wake them later once the app quits.
    close();
}

QUrl HiddenPage::url() const {
    return page_ ? page_->url() : QUrl();
}

bool HiddenPage::loading() const {
    return page_ && page_->isLoading();
}

void HiddenPage::makePage() {
    page_ = new QWebEnginePage(profile_.profile(), nullptr);
    bridge_ = new ScriptBridge(page_, profile_.clock(), kScriptDeadline, this);
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok) {
            loaded_ = true;
        }
        resumeWaiters();
    });
    // A stopped load counts as not loaded; the waiters need not wait for the engine to say so.
    deadline_ = new LoadDeadline(page_, profile_.clock());
    connect(deadline_, &LoadDeadline::expired, this, &HiddenPage::resumeWaiters);
}

void HiddenPage::load() {
    page_->load(home_);
    deadline_->restart();
}

void HiddenPage::resumeWaiters() {
    const QList<SharedOneShot<bool>> waiting = std::exchange(waiters_, {});
    for (const SharedOneShot<bool>& waiter : waiting) {
        waiter->settle(true);
    }
}

QCoro::Task<> HiddenPage::ensureLoaded() {
    if (loaded_) {
        co_return;
    }
    if (!page_) {
        makePage();
    }
    Clock& clock = profile_.clock();
    const QDateTime now = clock.now();
    if (page_->url().isEmpty() || !loadStarted_.isValid() ||
        loadStarted_.msecsTo(now) > static_cast<qint64>(kLoadWait * 1000)) {
        loadStarted_ = now;
        load();
    }
    auto waiter = std::make_shared<OneShot<bool>>();
    waiters_.append(waiter);
    clock.callAfter(kLoadWait, this, [this] { resumeWaiters(); });
    co_await *waiter;
}

void HiddenPage::loadHome(bool restartClock) {
    loaded_ = false;
    if (restartClock) {
        loadStarted_ = profile_.clock().now();
    }
    if (page_) {
        load();
    }
}

void HiddenPage::close() {
    if (!page_) {
        return;
    }
    loaded_ = false;
    loadStarted_ = QDateTime();
    deadline_ = nullptr;  // the page's own
    // The page before the bridge that talks to it; the bridge then ends the scripts still
    // waiting. Whoever resumes finds the page already closed.
    delete std::exchange(page_, nullptr);
    ScriptBridge* bridge = std::exchange(bridge_, nullptr);
    bridge->endScripts();
    delete bridge;
    resumeWaiters();
}

QCoro::Task<ScriptOutcome> HiddenPage::run(const QString& body) {
    if (!page_) {
        co_return ScriptOutcome::failure(QStringLiteral("The page is not ready for reading"));
    }
    co_return co_await bridge_->run(body);
}
