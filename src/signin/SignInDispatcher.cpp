#include "signin/SignInDispatcher.h"

#include "model/ToolInfo.h"
#include "signin/SignInBuildSettings.h"

SignInDispatcher::Settings SignInDispatcher::Settings::fromBuild() {
    return Settings{QStringLiteral(MW_CLAUDE_CLIENT_ID), QStringLiteral(MW_OPENAI_CLIENT_ID),
                    QStringLiteral(MW_OPENAI_AUTH_CLAIM), ClaudeSignIn::kPort,
                    ChatGPTSignIn::kPort};
}

SignInDispatcher::SignInDispatcher(BrowserSignIn::Context context, InAppLogin inAppLogin,
                                   Settings settings, CursorLogin::StoreCookie storeCursorCookie,
                                   QObject* parent)
    : QObject(parent),
      inAppLogin_(std::move(inAppLogin)),
      claude_(context, settings.claudeClientId, settings.claudePort),
      chatgpt_(context, settings.openaiClientId, settings.openaiAuthClaim, settings.chatgptPort),
      cursor_(context, std::move(storeCursorCookie)) {}

QCoro::Task<> SignInDispatcher::loadStoredLogins() {
    co_await claude_.loadStored();
    co_await chatgpt_.loadStored();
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
    if (toolId == ToolIds::claude) {
        claude_.start(std::move(completion));
    } else if (toolId == ToolIds::codex) {
        chatgpt_.start(std::move(completion));
    } else if (toolId == ToolIds::cursor) {
        cursor_.start(toolId, std::move(completion));
    } else if (inAppLogin_) {
        inAppLogin_(toolId, std::move(completion));
    }
}
