/*
 * Routes each sign-in call by tool id to the Claude, ChatGPT or Cursor member, and starts the
 * in-app login callback for other ids or where a browser member isn't configured. The members hold
 * the sign-in state; this class adds the tool id to their waiting signals and passes limit fetches
 * on. Starting, cancelling and the two queries each branch on the same ids, so a tool that moves
 * to another route has to move in all of them.
 */
#include "signin/SignInDispatcher.h"

#include "model/ToolInfo.h"
#include "signin/SignInBuildSettings.h"
#include "signin/WhileAlive.h"

// The initialiser is positional, so its order must follow the fields of Settings. QStringLiteral
// takes only a literal, so the build has to define the three macros as quoted strings, even where
// one is empty.
SignInDispatcher::Settings SignInDispatcher::Settings::fromBuild() {
    return Settings{QStringLiteral(MW_CLAUDE_CLIENT_ID), QStringLiteral(MW_OPENAI_CLIENT_ID),
                    QStringLiteral(MW_OPENAI_AUTH_CLAIM), ClaudeSignIn::kPort,
                    ChatGPTSignIn::kPort};
}

// `context` goes to all three members and so isn't moved, while each callback has a single taker
// and is.
SignInDispatcher::SignInDispatcher(BrowserSignIn::Context context, InAppLogin inAppLogin,
                                   Settings settings, CursorLogin::StoreCookie storeCursorCookie,
                                   QObject* parent)
    : QObject(parent),
      inAppLogin_(std::move(inAppLogin)),
      claude_(context, settings.claudeClientId, settings.claudePort),
      chatgpt_(context, settings.openaiClientId, settings.openaiAuthClaim, settings.chatgptPort),
      cursor_(context, std::move(storeCursorCookie)) {
    // The members' signals carry no tool id, so each lambda supplies its own. With `this` as
    // context the connection ends with the dispatcher.
    connect(&claude_, &BrowserSignIn::waitingChanged, this,
            [this] { emit signInWaitingChanged(ToolIds::claude); });
    connect(&chatgpt_, &BrowserSignIn::waitingChanged, this,
            [this] { emit signInWaitingChanged(ToolIds::codex); });
    connect(&cursor_, &CursorLogin::waitingChanged, this,
            [this] { emit signInWaitingChanged(ToolIds::cursor); });
}

QCoro::Task<> SignInDispatcher::loadStoredLogins() {
    // Claude's read ends when its sign-in goes, which may be while this object is taken apart
    // and ChatGPT's sign-in has gone already.
    if (co_await whileAlive(&claude_, claude_.loadStored())) {
        // Nothing touches the object after this await, so it needs no whileAlive, unlike the one
        // before.
        co_await chatgpt_.loadStored();
    }
}

QCoro::Task<LimitsResult> SignInDispatcher::fetchClaudeLoginLimits() {
    const LimitsResult result = co_await claude_.fetchLimits();
    co_return result;
}

QCoro::Task<LimitsResult> SignInDispatcher::fetchCodexLoginLimits() {
    const LimitsResult result = co_await chatgpt_.fetchLimits();
    co_return result;
}

void SignInDispatcher::startBrowserLogin(const QString& toolId, std::function<void()> completion) {
    // A build without a client for the browser sign-in still has the website's own login.
    if (toolId == ToolIds::claude) {
        if (claude_.isConfigured()) {
            claude_.start(std::move(completion));
        } else {
            openInApp(toolId, std::move(completion));
        }
    } else if (toolId == ToolIds::codex) {
        if (chatgpt_.isConfigured()) {
            chatgpt_.start(std::move(completion));
        } else {
            openInApp(toolId, std::move(completion));
        }
    } else if (toolId == ToolIds::cursor) {
        cursor_.start(toolId, std::move(completion));
    } else {
        openInApp(toolId, std::move(completion));
    }
}

void SignInDispatcher::openInApp(const QString& toolId, std::function<void()> completion) {
    // Calling an empty std::function would throw, so without a callback the request ends here and
    // `completion` is dropped.
    if (inAppLogin_) {
        inAppLogin_(toolId, std::move(completion));
    }
}

// Mirrors the branches of startBrowserLogin: "codex" without a configured client gives true,
// "cursor" gives false.
bool SignInDispatcher::opensInAppWindow(const QString& toolId) const {
    if (toolId == ToolIds::claude) {
        return !claude_.isConfigured();
    }
    if (toolId == ToolIds::codex) {
        return !chatgpt_.isConfigured();
    }
    // Cursor's login page opens in the browser; the others have only the window.
    return toolId != ToolIds::cursor;
}

bool SignInDispatcher::isSignInWaiting(const QString& toolId) const {
    if (toolId == ToolIds::claude) {
        return claude_.isWaiting();
    }
    if (toolId == ToolIds::codex) {
        return chatgpt_.isWaiting();
    }
    if (toolId == ToolIds::cursor) {
        return cursor_.isWaiting();
    }
    // A login in the in-app window isn't tracked here, so tools that have only that window never
    // count as waiting.
    return false;
}

void SignInDispatcher::cancelSignIn(const QString& toolId) {
    if (toolId == ToolIds::claude) {
        claude_.cancel();
    } else if (toolId == ToolIds::codex) {
        chatgpt_.cancel();
    } else if (toolId == ToolIds::cursor) {
        cursor_.cancel();
    }
}
