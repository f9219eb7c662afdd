#include "readers/web/HiddenPageReader.h"

#include "platform/Clock.h"
#include "platform/JsonNumbers.h"
#include "platform/web/WebProfile.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kReaderGone = QStringLiteral("The page was closed");

}  // namespace

HiddenPageReader::HiddenPageReader(WebProfile& profile, QString toolId, QString site, QUrl home,
                                   QObject* parent)
    : QObject(parent),
      profile_(profile),
      toolId_(std::move(toolId)),
      site_(std::move(site)),
      page_(profile, std::move(home)) {}

HiddenPageReader::~HiddenPageReader() {
    lifetime_.reset();
    delete loginWindow_.data();
}

Clock& HiddenPageReader::clock() const {
    return profile_.clock();
}

WebUsageError HiddenPageReader::error(WebUsageError::Kind kind, int status) const {
    return WebUsageError{kind, site_, status};
}

QCoro::Task<LimitsResult> HiddenPageReader::fetch() {
    if (lastBars_ && nextAllowed_.isValid() && clock().now() < nextAllowed_) {
        co_return LimitsResult::success(*lastBars_);
    }
    if (!mayAsk()) {
        lastBars_.reset();
        co_return LimitsResult::failure(error(WebUsageError::Kind::notLoggedIn).toReadError());
    }
    // The reader may go while the page makes this read wait (the app quits): the page lets the
    // read go there and then, and it must not touch the reader any more.
    const std::weak_ptr<const bool> alive = lifetime_;
    co_await page_.ensureLoaded();
    if (alive.expired()) {
        co_return LimitsResult::failure(ReadError::other(kReaderGone));
    }
    const ScriptOutcome outcome = co_await page_.run(script());
    if (alive.expired()) {
        co_return LimitsResult::failure(ReadError::other(kReaderGone));
    }
    co_return interpret(outcome);
}

QCoro::Task<bool> HiddenPageReader::storeSessionCookie(QNetworkCookie cookie) {
    // The engine hands a cookie to its network side, and reports it, only once that side is up;
    // a page that has loaded once brings it up. A bare page would leave the cookie pending.
    const std::weak_ptr<const bool> alive = lifetime_;
    co_await page_.ensureLoaded();
    if (alive.expired()) {
        co_return false;
    }
    const bool stored = co_await profile_.setCookie(
        cookie, page_.home().adjusted(QUrl::RemovePath | QUrl::RemoveQuery), kCookieWait);
    co_return stored;
}

bool HiddenPageReader::mayAsk() {
    const QDateTime now = clock().now();
    const QList<CookieRecord::Entry> cookies = profile_.cookies();
    return std::any_of(cookies.begin(), cookies.end(), [&](const CookieRecord::Entry& cookie) {
        return cookie.hasValue && ownsCookieDomain(cookie.domain) &&
               (!cookie.expires || *cookie.expires > now);
    });
}

LimitsResult HiddenPageReader::interpret(const ScriptOutcome& outcome) {
    using Kind = WebUsageError::Kind;
    if (outcome.kind == ScriptOutcome::Kind::failed) {
        // The engine's own words: it failed before the site said anything we could read.
        return LimitsResult::failure(ReadError::other(outcome.text));
    }
    QJsonParseError parseError;
    const QJsonDocument document = outcome.kind == ScriptOutcome::Kind::text
                                       ? QJsonDocument::fromJson(outcome.text.toUtf8(), &parseError)
                                       : QJsonDocument();
    if (!document.isObject()) {
        return LimitsResult::failure(error(Kind::badResponse).toReadError());
    }
    const QJsonObject answer = document.object();
    const QJsonValue reported = answer.value(QStringLiteral("error"));
    const QDateTime now = clock().now();
    if (reported.isString()) {
        const QString what = reported.toString();
        if (what == QLatin1String("login")) {
            lastBars_.reset();
            return LimitsResult::failure(error(Kind::notLoggedIn).toReadError());
        }
        if (what == QLatin1String("rate")) {
            nextAllowed_ = now.addMSecs(static_cast<qint64>(kWaitAfterRate * 1000));
            if (lastBars_) {
                return LimitsResult::success(*lastBars_);
            }
            return LimitsResult::failure(error(Kind::rateLimited).toReadError());
        }
        const std::optional<qint64> status =
            JsonNumbers::whole(answer.value(QStringLiteral("status")));
        const bool usable = status && std::abs(*status) <= std::numeric_limits<int>::max();
        return LimitsResult::failure(
            error(Kind::http, usable ? static_cast<int>(*status) : 0).toReadError());
    }
    LimitsResult result = readAnswer(answer, now);
    if (result.ok()) {
        lastBars_ = result.bars;
        fetchedAt_ = now;
        nextAllowed_ = now.addMSecs(static_cast<qint64>(kWaitAfterSuccess * 1000));
    }
    return result;
}

void HiddenPageReader::reload() {
    nextAllowed_ = QDateTime();
    page_.loadHome(true);
}

void HiddenPageReader::forget() {
    lastBars_.reset();
    fetchedAt_.reset();
    nextAllowed_ = QDateTime();
}

void HiddenPageReader::reset() {
    forget();
    page_.loadHome(false);
}

QCoro::Task<> HiddenPageReader::logOut() {
    QPointer<HiddenPageReader> self(this);
    co_await profile_.removeCookies(
        [this](const QString& domain) { return ownsCookieDomain(domain); });
    if (!self) {
        co_return;
    }
    forget();
    // Signed out, the site has nothing more to show us: its pages and their renderers go (a new
    // sign-in makes them again), so once the last website is signed out the browser engine runs
    // no page at all, as before the first sign-in. A login window on screen stays.
    page_.close();
    if (LoginWindow* window = loginWindow_.data(); window && !window->isVisible()) {
        loginWindow_.clear();
        delete window;
    }
}

void HiddenPageReader::showLogin(std::function<void()> onLoggedIn) {
    if (loginWindow_) {
        loginWindow_->bringToFront();
        return;
    }
    QPointer<HiddenPageReader> self(this);
    auto* window = new LoginWindow(profile_, loginSetup(), [self, onLoggedIn] {
        if (self) {
            self->loginFinished();
        }
        if (onLoggedIn) {
            onLoggedIn();
        }
    });
    loginWindow_ = window;
    window->present();
}

void HiddenPageReader::loginFinished() {
    if (LoginWindow* window = loginWindow_.data()) {
        window->close();
        // We are inside one of its page's callbacks: let that return first.
        window->deleteLater();
    }
    loginWindow_.clear();
    reset();
}
