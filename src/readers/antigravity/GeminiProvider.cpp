/*
 * Gets quota bars and a plan name from the local language server, from the Google account, or from
 * the first and then the second. A local read goes in stages: process and socket listings, or else
 * the information files, give base addresses and a token, and the addresses are then asked in
 * order. Failures travel as LimitsResult values, so one source's error can be held while the other
 * is tried. The counter reads_ is shared: a fetch takes a number at its start and compares it
 * after its waits, so a slow older fetch can't overwrite what a newer one recorded.
 */
#include "readers/antigravity/GeminiProvider.h"

#include "model/PlanTable.h"
#include "platform/Defaults.h"
#include "platform/Environment.h"
#include "platform/ProcessRunner.h"
#include "readers/antigravity/AntigravityGoogle.h"
#include "readers/antigravity/GeminiError.h"
#include "readers/antigravity/LanguageServerCall.h"
#include "readers/antigravity/LocalhostSession.h"
#include "readers/antigravity/ProcessScan.h"
#include "readers/antigravity/QuotaParsing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {

const QString kToolId = QStringLiteral("gemini");

const QString kQuotaMethod = QStringLiteral("RetrieveUserQuotaSummary");
const QString kStatusMethod = QStringLiteral("GetUserStatus");
const QByteArray kQuotaBody = QByteArrayLiteral("{}");
const QByteArray kStatusBody = QByteArrayLiteral(
    R"({"metadata":{"ideName":"antigravity","extensionName":"antigravity","locale":"en"}})");

// A body that is not JSON becomes an empty object, in which the parsers find no quota and no plan.
// A 200 answer that can't be read therefore ends as badResponse, not as a server that isn't
// running.
QJsonValue decodeAnswer(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        return document.object();
    }
    if (document.isArray()) {
        return document.array();
    }
    return QJsonObject();
}

}  // namespace

GeminiProvider::GeminiProvider(Environment& env, ProcessRunner& runner, AntigravityGoogle& google)
    : NoLogsProvider(kToolId, QStringLiteral("Antigravity")),
      env_(env),
      runner_(runner),
      google_(google) {}

GeminiProvider::~GeminiProvider() = default;

LocalhostSession& GeminiProvider::session() {
    if (!session_) {
        session_ = std::make_unique<LocalhostSession>();
    }
    return *session_;
}

QCoro::Task<LimitsResult> GeminiProvider::fetchLimits() {
    // Numbered before the first wait, so the numbers follow the order in which the fetches began.
    const quint64 read = ++reads_;
    const QString source =
        env_.defaults.string(kAntigravitySourceKey).value_or(QStringLiteral("auto"));
    if (source == QStringLiteral("google")) {
        co_return co_await fetchGoogle(read);
    }
    LimitsResult local = co_await fetchLocal(read);
    if (local.ok()) {
        // An outdated read still hands its bars to its own caller; it just leaves the setting
        // alone.
        if (isLatest(read)) {
            env_.defaults.setString(kAntigravityViaKey, kAntigravityViaApp);
        }
        co_return local;
    }
    // With "app" the local failure is final and the Google sign-in is not even loaded.
    if (source == QStringLiteral("app")) {
        co_return local;
    }
    // The stored sign-in has to be loaded before connected() is asked. When nobody is signed in,
    // the local failure is returned, not a Google one.
    co_await google_.loadStored();
    if (!google_.connected()) {
        co_return local;
    }
    LimitsResult google = co_await fetchGoogle(read);
    // A failed local read can still carry a plan: a server that answers the user status without
    // any quota gives badResponse with the plan known. That plan is merged with Google's here
    // instead of being lost.
    google.plan = laterPlan(local.plan, google.plan);
    co_return google;
}

QCoro::Task<LimitsResult> GeminiProvider::fetchLocalLimits() {
    // Takes a number too, so calling this makes a fetchLimits that is still under way outdated.
    co_return co_await fetchLocal(++reads_);
}

QCoro::Task<LimitsResult> GeminiProvider::fetchLocal(quint64 read) {
    const auto candidates = co_await findDaemon();
    if (!candidates || candidates->baseUrls.isEmpty()) {
        co_return LimitsResult::failure(GeminiError::notRunning().readError());
    }
    ServerRead result = co_await readLanguageServer(*candidates);
    // With planKnown false the result's plan stays as it was, which differs from the empty text
    // that stands for no plan.
    if (result.planKnown && isLatest(read)) {
        // No plan named is news too: the entry goes.
        result.limits.plan = result.plan.value_or(QString());
    }
    co_return result.limits;
}

QCoro::Task<LimitsResult> GeminiProvider::fetchGoogle(quint64 read) {
    // The "google" setting comes here directly, so the sign-in is loaded here as well as in
    // fetchLimits.
    co_await google_.loadStored();
    if (!google_.connected()) {
        co_return LimitsResult::failure(GeminiError::notRunning().readError());
    }
    const AntigravityGoogle::Quota quota = co_await google_.fetchQuota();
    if (!quota.ok()) {
        co_return LimitsResult::failure(*quota.error);
    }
    // An outdated read returns the bars without a plan and leaves the setting untouched.
    if (!isLatest(read)) {
        co_return LimitsResult::success(quota.bars);
    }
    env_.defaults.setString(kAntigravityViaKey, kAntigravityViaGoogle);
    co_return LimitsResult::success(quota.bars, quota.plan.value_or(QString()));
}

// Stops at the first address that gives summary bars or a 200 user status, even one without quota.
// Other outcomes move on to the next address, and the last one decides the error. Example: the
// plain address answers 400 and the TLS one refuses the connection; lastStatus is then 400, so the
// error is http(400). If neither had answered, it would still be 0, which means notRunning.
QCoro::Task<GeminiProvider::ServerRead> GeminiProvider::readLanguageServer(
    LanguageServerCandidates candidates) {
    const auto failure = [](const GeminiError& error) {
        return LimitsResult::failure(error.readError());
    };
    // Only user-status answers leave a status behind; the quota call's never counts.
    int lastStatus = 0;
    for (qsizetype i = 0; i < candidates.baseUrls.size(); ++i) {
        const QUrl base = candidates.baseUrls.at(i);
        const bool last = i == candidates.baseUrls.size() - 1;

        const LanguageServerCall::Answer quota = co_await LanguageServerCall::post(
            session(), env_.clock, base, kQuotaMethod, candidates.csrfToken, kQuotaBody);
        // A failed, undecodable or empty summary is not an error by itself: the list stays empty
        // and the user status decides.
        QList<LimitBar> quotaBars;
        if (!quota.transportError && quota.status == 200) {
            const QJsonDocument document = QJsonDocument::fromJson(quota.body);
            if (document.isObject()) {
                quotaBars = parseCloudQuota(document.object());
            }
        }

        // Asked even when the summary gave bars, because the plan is read from this answer alone.
        const UserStatus status = co_await getUserStatus(base, candidates.csrfToken);
        if (!quotaBars.isEmpty()) {
            // The summary is enough; the user status only adds the plan.
            std::optional<QString> plan;
            if (!status.transportError && status.status == 200) {
                plan = planName(status.json);
            }
            co_return ServerRead{LimitsResult::success(quotaBars), true, plan};
        }
        if (status.transportError) {
            if (last) {
                co_return ServerRead{failure(GeminiError::fromStatus(lastStatus)), false,
                                     std::nullopt};
            }
            continue;
        }
        if (status.status == 200) {
            const std::optional<QString> plan = planName(status.json);
            QList<LimitBar> bars = parseUserStatusQuota(status.json);
            if (bars.isEmpty()) {
                // A server that answers but has no quota for us: other addresses won't either.
                co_return ServerRead{failure(GeminiError::badResponse()), true, plan};
            }
            // Most used first; the stable sort keeps equal bars in the order they were found.
            // Summary bars skip this and keep the parser's fixed order.
            std::stable_sort(bars.begin(), bars.end(), [](const LimitBar& a, const LimitBar& b) {
                return a.percent > b.percent;
            });
            co_return ServerRead{LimitsResult::success(bars), true, plan};
        }
        // A later status replaces an earlier one: 403 followed by 500 is reported as 500.
        lastStatus = status.status;
        if (last) {
            co_return ServerRead{failure(GeminiError::fromStatus(lastStatus)), false, std::nullopt};
        }
    }
    // Reached only with an empty address list, since the last round of the loop returns on each of
    // its paths.
    co_return ServerRead{failure(GeminiError::notRunning()), false, std::nullopt};
}

// The parameters are taken by value so that the coroutine owns them across its waits. Statuses
// other than 200 are decoded and returned as well, so callers check the status before they use the
// JSON.
QCoro::Task<GeminiProvider::UserStatus> GeminiProvider::getUserStatus(QUrl base,
                                                                      QString csrfToken) {
    const LanguageServerCall::Answer answer = co_await LanguageServerCall::post(
        session(), env_.clock, base, kStatusMethod, csrfToken, kStatusBody);
    if (answer.transportError) {
        co_return UserStatus{true, QJsonValue(), 0};
    }
    co_return UserStatus{false, decodeAnswer(answer.body), answer.status};
}

QCoro::Task<std::optional<LanguageServerCandidates>> GeminiProvider::findDaemon() {
    if (auto found = co_await scanProcessesForDaemon()) {
        co_return found;
    }
    // Built outside the co_await: GCC 12 mishandles temporaries inside one.
    QFuture<std::optional<LanguageServerCandidates>> files = QtConcurrent::run(
        [folders = daemonDirectories(env_.home)] { return findDaemonInFiles(folders); });
    // The folder list was built on the calling thread and is held by the job, so the pool thread
    // doesn't touch env_.
    co_return co_await files;
}

// Takes the first matching process that has a usable listening port; later ones are not looked at.
// A failed socket listing counts as empty text, so the scan goes on to the next process instead of
// ending.
QCoro::Task<std::optional<LanguageServerCandidates>> GeminiProvider::scanProcessesForDaemon() {
    const std::optional<QString> processList =
        co_await runTool(kProcessListProgram, kProcessListArguments);
    if (!processList) {
        co_return std::nullopt;
    }
    for (const LanguageServerProcess& process : languageServerProcesses(*processList)) {
        const QStringList arguments = socketListArguments(process.pid);
        const std::optional<QString> sockets = co_await runTool(kSocketListProgram, arguments);
        const QList<QUrl> urls = baseUrlsForPorts(listeningPorts(sockets.value_or(QString())));
        if (!urls.isEmpty()) {
            // Addresses and token must come from the same process, because the token was read from
            // that process's command line.
            co_return LanguageServerCandidates{urls, process.csrfToken};
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> GeminiProvider::runTool(QString program,
                                                            QStringList arguments) {
    co_return co_await runner_.run(program, arguments, kToolTimeoutSeconds);
}

std::optional<QString> GeminiProvider::planName(const QJsonValue& value) {
    return geminiPlanName(parseGeminiPlan(value));
}
