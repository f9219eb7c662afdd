#pragma once

#include "model/LimitsResult.h"
#include "model/UsageProvider.h"
#include "readers/antigravity/DaemonFiles.h"
#include "readers/antigravity/LanguageServerCandidates.h"

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

struct Environment;
class AntigravityGoogle;

// Settings of the standard suite. `antigravitySource`: "auto" (also when absent or any other
// text), "app" or "google"; written by the settings window. `antigravityVia`: which source gave
// the last numbers, one of the two texts below; written here after each successful fetch.
inline const QString kAntigravitySourceKey = QStringLiteral("antigravitySource");
inline const QString kAntigravityViaKey = QStringLiteral("antigravityVia");
inline const QString kAntigravityViaApp = QStringLiteral("Antigravity on this Mac");
inline const QString kAntigravityViaGoogle = QStringLiteral("your Google account");

class LocalhostSession;
class ProcessRunner;

// Antigravity (tool "gemini"): its quotas from the language server of the running app, or from
// the user's Google account through the application's own sign-in, chosen by the setting
// `antigravitySource` ("app", "google", anything else: the app first, then Google when signed
// in). Keeps no local logs, so the report never carries token counts.
//
// Every fetch reads the setting, finds the server and asks it afresh; nothing is cached. After a
// successful fetch `antigravityVia` names the source that answered, and the result names the plan
// ("Ultra", "Pro", or empty for none) whenever the source told it.
//
// All calls on the main thread; nothing blocks it (the helper programs are waited for on the
// event loop, the information files are read on the thread pool). The provider must outlive its
// fetches.
class GeminiProvider final : public NoLogsProvider {
public:
    using Daemon = AntigravityDaemon;

    // The walk over one server's addresses: the bars or the error, and whether it learned what
    // the plan entry must become (set to `plan`, or removed when that is absent).
    struct ServerRead {
        LimitsResult limits;
        bool planKnown = false;
        std::optional<QString> plan;
    };
    // A GetUserStatus answer: the decoded body (an empty object when it doesn't decode) and the
    // HTTP status (0 when not an HTTP answer); or a transport failure.
    struct UserStatus {
        bool transportError = false;
        QJsonValue json;
        int status = 0;
    };

    // How long `ps` or `lsof` may run before it is ended and counts as having printed nothing.
    static constexpr double kToolTimeoutSeconds = 5;

    GeminiProvider(Environment& env, ProcessRunner& runner, AntigravityGoogle& google);
    ~GeminiProvider() override;

    // The quotas by the source setting. Failures carry the GeminiError text, or the Google
    // fetch's own error unchanged.
    QCoro::Task<LimitsResult> fetchLimits();
    // The language-server path alone.
    QCoro::Task<LimitsResult> fetchLocalLimits();

    // Asks each base address in turn for the quota summary (and the user status) until one
    // answers usefully. Has no side effects: the caller records the plan.
    QCoro::Task<ServerRead> readLanguageServer(LanguageServerCandidates candidates);
    QCoro::Task<UserStatus> getUserStatus(QUrl base, QString csrfToken);

    // The process scan, then the information files.
    QCoro::Task<std::optional<LanguageServerCandidates>> findDaemon();
    QCoro::Task<std::optional<LanguageServerCandidates>> scanProcessesForDaemon();

    // "Ultra", "Pro" or nothing, from the tier and plan texts anywhere in a user-status answer.
    static std::optional<QString> planName(const QJsonValue& value);

    // The language server's own network session, made on first use.
    LocalhostSession& session();

private:
    QCoro::Task<LimitsResult> fetchLocal(quint64 read);
    QCoro::Task<LimitsResult> fetchGoogle(quint64 read);
    QCoro::Task<std::optional<QString>> runTool(QString program, QStringList arguments);
    // A fetch the refresh gave up on may still finish; only the newest one leaves its traces.
    bool isLatest(quint64 read) const { return read == reads_; }

    Environment& env_;
    ProcessRunner& runner_;
    AntigravityGoogle& google_;
    std::unique_ptr<LocalhostSession> session_;
    quint64 reads_ = 0;
};
