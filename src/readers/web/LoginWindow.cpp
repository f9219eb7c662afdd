/*
 * Runs a sign-in page in its own window and reports once when the user is signed in. Each
 * successful load leads to navigationFinished, which tests the address and then either reports at
 * once or, when the setup has a verify script, runs it through the bridge and reports only if the
 * answer holds bars. The flags finished_ and verifying_ keep later loads from reporting twice or
 * starting a second run. Pages opened from the sign-in page become top-level windows that the view
 * tracks through guarded pointers, so either side may go first.
 */
#include "readers/web/LoginWindow.h"

#include "platform/web/HiddenPage.h"
#include "platform/web/LoadDeadline.h"
#include "platform/web/ScriptBridge.h"
#include "platform/web/WebProfile.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

constexpr Qt::WindowFlags kWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Every page of a login window, popups included, opens its new windows as popups of that window.
class LoginPage : public QWebEnginePage {
public:
    LoginPage(WebProfile& profile, QPointer<LoginWebView> owner, QObject* parent)
        : QWebEnginePage(profile.profile(), parent), profile_(profile), owner_(std::move(owner)) {}

protected:
    // Passes on the same owner, so a popup opened from a popup is also tracked by the original
    // view and not by the window that opened it.
    QWebEnginePage* createWindow(WebWindowType) override {
        return LoginWebView::makePopupWindow(profile_, owner_);
    }

private:
    WebProfile& profile_;
    QPointer<LoginWebView> owner_;
};

void centre(QWidget* window) {
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

void toFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

// A verify answer confirms the sign-in when it is a JSON object without "error" and with at
// least one bar.
bool confirmsSignIn(const ScriptOutcome& outcome) {
    if (outcome.kind != ScriptOutcome::Kind::text) {
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(outcome.text.toUtf8());
    if (!document.isObject()) {
        return false;
    }
    const QJsonObject answer = document.object();
    if (answer.contains(QStringLiteral("error"))) {
        return false;
    }
    const QJsonValue bars = answer.value(QStringLiteral("bars"));
    if (!bars.isArray() || bars.toArray().isEmpty()) {
        return false;
    }
    const QJsonArray list = bars.toArray();
    // One entry that isn't an object rejects the whole list, as in WebUsage::readAnswer. The
    // fields inside the objects aren't looked at here.
    return std::all_of(list.begin(), list.end(),
                       [](const QJsonValue& bar) { return bar.isObject(); });
}

}  // namespace

LoginWebView::LoginWebView(WebProfile& profile, LoginSetup setup, std::function<void()> onLoggedIn,
                           QWidget* parent)
    : QWidget(parent),
      profile_(profile),
      setup_(std::move(setup)),
      onLoggedIn_(std::move(onLoggedIn)),
      web_(new QWebEngineView(this)) {
    auto* page = new LoginPage(profile_, QPointer<LoginWebView>(this), web_);
    web_->setPage(page);
    // The bridge exists only along with a verify script. runVerifyScript uses both without a
    // check, so navigationFinished must test for the script before calling it.
    if (setup_.verifyScript) {
        bridge_ = new ScriptBridge(page, profile_.clock(), HiddenPage::kScriptDeadline, this);
    }
    // A failed load is ignored, whatever its address; the next successful one is tested afresh.
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok) {
            navigationFinished();
        }
    });
    new LoadDeadline(page, profile_.clock());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(web_);
    web_->load(setup_.start);
}

LoginWebView::~LoginWebView() {
    // The page must go before the profile; it is the view's child, but the view is ours.
    delete web_;
}

QList<QWidget*> LoginWebView::popups() const {
    QList<QWidget*> open;
    for (const QPointer<QWidget>& popup : popups_) {
        if (popup) {
            open.append(popup);
        }
    }
    return open;
}

// Runs after each successful load, redirects and the start page included. An address that isn't
// signed in leaves the state untouched, so watching simply goes on.
void LoginWebView::navigationFinished() {
    if (finished_) {
        return;
    }
    const QUrl url = web_->url();
    if (url.isEmpty() || !setup_.isLoggedIn(url)) {
        return;
    }
    if (!setup_.verifyScript) {
        finished_ = true;
        onLoggedIn_();
        return;
    }
    // A load that finishes during a run is dropped, not queued. If that run doesn't confirm the
    // sign-in, it takes another finished load to try again.
    if (verifying_) {
        return;
    }
    verifying_ = true;
    runVerifyScript();
}

QCoro::Task<> LoginWebView::runVerifyScript() {
    // The view may be destroyed while the script runs. After the wait, no member may be touched
    // until this pointer has been tested.
    QPointer<LoginWebView> self(this);
    const ScriptOutcome outcome = co_await bridge_->run(*setup_.verifyScript);
    if (!self) {
        co_return;
    }
    verifying_ = false;
    if (confirmsSignIn(outcome) && !finished_) {
        // Set before the callback, so that a load finishing while the callback runs cannot report
        // a second time.
        finished_ = true;
        onLoggedIn_();
    }
}

// The window has no parent and deletes itself on closing, which is why popups_ holds guarded
// pointers. The engine loads the requested address into the returned page, so nothing is loaded
// here.
QWebEnginePage* LoginWebView::makePopupWindow(WebProfile& profile, QPointer<LoginWebView> owner) {
    auto* window = new QWidget(nullptr, kWindowFlags);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Sign in"));
    window->resize(480, 640);
    auto* view = new QWebEngineView(window);
    auto* page = new LoginPage(profile, owner, view);
    view->setPage(page);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // Emitted when the page asks to be closed, for example by window.close() at the end of a
    // provider's sign-in. With a living owner the popup also leaves its list; otherwise only the
    // window is left to close.
    QObject::connect(page, &QWebEnginePage::windowCloseRequested, window, [owner, page, window] {
        if (owner) {
            owner->closePopupsOf(page);
        } else {
            window->close();
        }
    });
    if (owner) {
        owner->popups_.append(window);
    }
    centre(window);
    toFront(window);
    return page;
}

void LoginWebView::closePopupsOf(QWebEnginePage* page) {
    // Goes backwards because removeAt shifts the later entries down: removing index 1 of three
    // moves only index 2, which has already been visited. Entries of popups the user closed are
    // cleared on the way.
    for (qsizetype i = popups_.size() - 1; i >= 0; --i) {
        QWidget* popup = popups_[i];
        if (!popup) {
            popups_.removeAt(i);
            continue;
        }
        const auto* view = popup->findChild<QWebEngineView*>();
        if (view && view->page() == page) {
            popups_.removeAt(i);
            popup->close();
        }
    }
}

LoginWindow::LoginWindow(WebProfile& profile, LoginSetup setup, std::function<void()> onLoggedIn)
    : QWidget(nullptr, kWindowFlags) {
    // The title must be read before the setup is moved into the view below.
    setWindowTitle(setup.title);
    resize(480, 680);
    view_ = new LoginWebView(profile, std::move(setup), std::move(onLoggedIn), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void LoginWindow::present() {
    centre(this);
    toFront(this);
}

// Unlike present, doesn't centre the window again, so a place the user moved it to is kept.
void LoginWindow::bringToFront() {
    toFront(this);
}
