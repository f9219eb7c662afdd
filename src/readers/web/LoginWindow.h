#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ScriptBridge;
class WebProfile;
class QWebEnginePage;
class QWebEngineView;

// What a website reader's login window needs to know.
struct LoginSetup {
    QString title;
    QUrl start;
    // Whether an address belongs to a signed-in user.
    std::function<bool(const QUrl&)> isLoggedIn;
    // When present, a signed-in address counts only once this script (the reader's own) answers
    // with at least one bar.
    std::optional<QString> verifyScript;
};

// The website's sign-in page in the shared web profile, watching its own navigations until the
// user is signed in; then it calls `onLoggedIn`, once. Pages that the sign-in page opens (another
// provider's sign-in, say) get windows of their own.
class LoginWebView : public QWidget {
    Q_OBJECT
public:
    LoginWebView(WebProfile& profile, LoginSetup setup, std::function<void()> onLoggedIn,
                 QWidget* parent = nullptr);
    ~LoginWebView() override;

    QWebEngineView* web() const { return web_; }
    bool finished() const { return finished_; }
    bool verifying() const { return verifying_; }
    // Windows of pages opened by the sign-in page that are still open.
    QList<QWidget*> popups() const;

    // A window for a page that `owner`'s pages asked to open; returns the page to load into.
    // Popups outlive a finished sign-in; one whose owner is gone is simply not tracked.
    static QWebEnginePage* makePopupWindow(WebProfile& profile, QPointer<LoginWebView> owner);

private:
    void navigationFinished();
    QCoro::Task<> runVerifyScript();
    void closePopupsOf(QWebEnginePage* page);

    WebProfile& profile_;
    LoginSetup setup_;
    std::function<void()> onLoggedIn_;
    QWebEngineView* web_;
    ScriptBridge* bridge_ = nullptr;
    bool finished_ = false;
    bool verifying_ = false;
    QList<QPointer<QWidget>> popups_;
};

// The window around a LoginWebView: 480 x 680, titled, closable and resizable. Closing it only
// hides it, so the next show brings back the same page.
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    LoginWindow(WebProfile& profile, LoginSetup setup, std::function<void()> onLoggedIn);

    LoginWebView* view() const { return view_; }
    // Shows the window centred on the screen and brings it to the front.
    void present();
    // Brings the (possibly closed) window back to the front where it was.
    void bringToFront();

private:
    LoginWebView* view_;
};
