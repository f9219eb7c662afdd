#pragma once

#include "signin/ChatGPTSignIn.h"
#include "signin/ClaudeSignIn.h"
#include "signin/CursorLogin.h"
#include "signin/SignInServices.h"

#include <QObject>

// The application's own sign-ins behind one entry point: the browser sign-ins of Claude and
// ChatGPT ("codex"), Cursor's login poll, and the in-app login window for the other tools. Main
// thread only.
class SignInDispatcher final : public QObject, public SignInServices {
    Q_OBJECT
public:
    // Opens the tool's in-app login window, which calls `completion` once the user has logged
    // in there; false when the tool has none.
    using InAppLogin = std::function<bool(const QString& toolId, std::function<void()> completion)>;

    // What the build (or a test) sets: OAuth client ids, empty when the build has none, the
    // name of the ChatGPT ID token's auth claim, and the redirect ports (0: any free port).
    struct Settings {
        QString claudeClientId;
        QString openaiClientId;
        QString openaiAuthClaim;
        quint16 claudePort = ClaudeSignIn::kPort;
        quint16 chatgptPort = ChatGPTSignIn::kPort;

        static Settings fromBuild();
    };

    // `storeCursorCookie` puts Cursor's session cookie into the shared web profile; without
    // one a Cursor sign-in can't finish.
    SignInDispatcher(BrowserSignIn::Context context, InAppLogin inAppLogin, Settings settings,
                     CursorLogin::StoreCookie storeCursorCookie = nullptr,
                     QObject* parent = nullptr);

    QCoro::Task<> loadStoredLogins() override;

    bool hasClaudeLogin() override { return claude_.hasLogin(); }
    QCoro::Task<LimitsResult> fetchClaudeLoginLimits() override;
    void signOutClaudeLogin() override { claude_.signOut(); }
    std::optional<QDateTime> claudeLoginFetchedAt() const override { return claude_.fetchedAt(); }

    bool hasCodexLogin() override { return chatgpt_.hasLogin(); }
    QCoro::Task<LimitsResult> fetchCodexLoginLimits() override;
    void signOutCodexLogin() override { chatgpt_.signOut(); }
    std::optional<QDateTime> codexLoginFetchedAt() const override { return chatgpt_.fetchedAt(); }

    // "claude" and "codex": the browser sign-in, or the in-app login window where the build has
    // no client for it; "cursor": its login poll. Any other tool: its in-app login window; with
    // none ("gemini", unknown ids) nothing happens and the completion is never called.
    void startBrowserLogin(const QString& toolId, std::function<void()> completion) override;
    bool isSignInWaiting(const QString& toolId) const override;
    void cancelSignIn(const QString& toolId) override;
    bool opensInAppWindow(const QString& toolId) const override;

    ClaudeSignIn& claude() { return claude_; }
    ChatGPTSignIn& chatgpt() { return chatgpt_; }
    CursorLogin& cursor() { return cursor_; }

signals:
    // The tool's sign-in started or stopped waiting for the browser.
    void signInWaitingChanged(const QString& toolId);

private:
    void openInApp(const QString& toolId, std::function<void()> completion);

    InAppLogin inAppLogin_;
    ClaudeSignIn claude_;
    ChatGPTSignIn chatgpt_;
    CursorLogin cursor_;
};
