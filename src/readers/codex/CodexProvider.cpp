/*
 * Reads Codex's token counts from its session logs, and its limits from the usage endpoint or,
 * when that gives no bars, from the same logs. fetchLimits() takes the time once, awaits
 * fetchRemoteLimits() and hands localLimits() to the thread pool only if needed. sessionFiles()
 * feeds both localLimits() and entries(), but only entries() goes through the file cache; the
 * limits scan reads its files afresh. Both check for a stop after each file they read and then
 * drop what they have instead of returning a partial result.
 */
#include "readers/codex/CodexProvider.h"

#include "model/ServiceAddresses.h"
#include "platform/CappedFile.h"
#include "platform/Clock.h"
#include "platform/DateCoding.h"
#include "platform/Environment.h"
#include "platform/HttpFetch.h"
#include "readers/DownloadedReaders.h"
#include "readers/FileCache.h"
#include "readers/LineScan.h"
#include "readers/LogFiles.h"
#include "readers/ReadStop.h"
#include "readers/codex/CodexLogParsing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Logs without a snapshot count towards this number too, so a folder with thousands of logs costs
// at most twenty scans.
constexpr int kLocalFileLimit = 20;

// The last token-count event of a file whose payload carries a rate-limit snapshot. Only lines
// with the marker are parsed, found with the block reader the token counts use: a huge log
// costs one block of memory and one pass. A last line without its line feed counts too (Codex
// may end a log that way); a line still being written does not parse and is passed over.
std::optional<QJsonObject> lastRateLimits(const QString& path) {
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer, before fstat can tell
    // what was opened. O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC
    // keeps the descriptor out of programs started meanwhile.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<QJsonObject> last;
    // Each usable snapshot replaces the one before, so the latest in the file remains. A line
    // without one leaves the earlier snapshot in place.
    const auto consider = [&](QByteArrayView line) {
        const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
        const QJsonValue payload = document.object().value(QLatin1String("payload"));
        const QJsonValue rateLimits = payload.toObject().value(QLatin1String("rate_limits"));
        if (payload.isObject() && rateLimits.isObject()) {
            last = rateLimits.toObject();
        }
    };
    struct stat st;
    // Decided on what was opened: a pipe or a device under a log's name would never end.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const std::optional<LineScan::Position> reached =
            LineScan::scan(fd, {}, quint64(st.st_size), QByteArrayView(kCodexTokenCountMarker),
                           FileCache::kMaxLineBytes, consider);
        // The tail comes after the scan because it is the newest line and must win. It is read
        // without a marker test; consider() ignores it unless it holds a rate_limits object.
        if (reached) {
            if (const auto tail =
                    LineScan::unfinishedLine(fd, *reached, FileCache::kMaxLineBytes)) {
                consider(*tail);
            }
        }
    }
    ::close(fd);
    return last;
}

}  // namespace

CodexProvider::CodexProvider(Environment& env, const DownloadedReaders& downloaded)
    : env_(env), downloaded_(downloaded) {}

QString CodexProvider::codexHome() const {
    // Tested before the environment's own folder, so a simulated fresh install hides that one as
    // well. The logs and auth.json are both found through this path and vanish together.
    if (env_.simulateFreshInstall) {
        return QStringLiteral("/nonexistent-fresh-mode");
    }
    // An empty value would resolve against the working folder, reading whatever "auth.json"
    // happens to lie where the app was started: treat it as unset.
    if (!env_.codexHome.isEmpty()) {
        return env_.codexHome;
    }
    return env_.home + QStringLiteral("/.codex");
}

QList<CodexProvider::SessionFile> CodexProvider::sessionFiles() const {
    QList<SessionFile> files;
    const QString home = codexHome();
    for (const QString& folder :
         {QStringLiteral("sessions"), QStringLiteral("archived_sessions")}) {
        // Regular files only, walked with few folder handles open.
        for (const FileCache::File& file :
             LogFiles::find(home + QLatin1Char('/') + folder, "jsonl")) {
            files.append({file.path, file.state.modifiedMs ? QDateTime::fromMSecsSinceEpoch(
                                                                 *file.state.modifiedMs, Qt::UTC)
                                                           : DateCoding::distantPast()});
        }
    }
    // The two folders were listed one after the other, so only this sort puts the newest log of
    // either first. Being stable, it keeps "sessions" ahead of "archived_sessions" when times are
    // equal.
    std::stable_sort(files.begin(), files.end(), [](const SessionFile& a, const SessionFile& b) {
        return a.modified > b.modified;
    });
    return files;
}

LimitsResult CodexProvider::localLimits(const QDateTime& now) const {
    const ReadStop::Reading reading;
    const QList<SessionFile> files = sessionFiles();
    for (int i = 0; i < files.size() && i < kLocalFileLimit; ++i) {
        const auto rateLimits = lastRateLimits(files[i].path);
        // Stopped partway: the last snapshot seen need not be the file's last.
        if (ReadStop::stopped()) {
            return {};
        }
        if (!rateLimits) {
            continue;
        }
        const QJsonValue plan = rateLimits->value(QLatin1String("plan_type"));
        QList<LimitBar> bars;
        for (const QString& windowId : {QStringLiteral("primary"), QStringLiteral("secondary")}) {
            if (auto bar = parseCodexSessionWindow(windowId, rateLimits->value(windowId), now)) {
                bars.append(*bar);
            }
        }
        // The first log with a snapshot ends the search, even when neither window could be read
        // and `bars` is empty; older logs are not tried.
        return LimitsResult::success(
            bars, plan.isString() ? std::optional(plan.toString()) : std::nullopt);
    }
    return {};
}

// `now` is taken by value because the coroutine suspends at each co_await, and a reference could
// outlive the caller's variable.
QCoro::Task<std::optional<LimitsResult>> CodexProvider::fetchRemoteLimits(QDateTime now) {
    QFuture<std::optional<QByteArray>> reading =
        CappedFile::readLater(codexHome() + QStringLiteral("/auth.json"), CappedFile::kLoginLimit);
    const std::optional<QByteArray> authBytes = co_await reading;
    if (!authBytes) {
        co_return std::nullopt;
    }
    const QJsonDocument auth = QJsonDocument::fromJson(*authBytes);
    // A null document means the text was not JSON. Valid JSON of the wrong shape passes here and
    // ends in the empty result below.
    if (auth.isNull()) {
        co_return std::nullopt;
    }
    const QJsonValue tokens = auth.object().value(QLatin1String("tokens"));
    const QJsonValue accessToken = tokens.toObject().value(QLatin1String("access_token"));
    if (!auth.isObject() || !tokens.isObject() || !accessToken.isString() ||
        accessToken.toString().isEmpty()) {
        co_return LimitsResult{};
    }

    QNetworkRequest request(ServiceAddresses(env_.defaults)
                                .url(ServiceAddresses::Service::chatgptWebsite,
                                     QStringLiteral("/backend-api/wham/usage")));
    request.setRawHeader("Authorization", "Bearer " + accessToken.toString().toUtf8());
    request.setRawHeader("Accept", "application/json");
    const QJsonValue accountId = tokens.toObject().value(QLatin1String("account_id"));
    if (accountId.isString()) {
        request.setRawHeader("ChatGPT-Account-Id", accountId.toString().toUtf8());
    }
    const HttpResponse response = co_await httpFetch(env_.network, request, env_.clock);
    if (!response.answered()) {
        co_return std::nullopt;
    }
    // The status is not passed on: a 401 and a 500 both give an empty result, which sends
    // fetchLimits() to the logs.
    if (response.status != 200) {
        co_return LimitsResult{};
    }
    const QJsonDocument answer = QJsonDocument::fromJson(response.body);
    if (answer.isNull()) {
        co_return std::nullopt;
    }
    if (!answer.isObject()) {
        co_return LimitsResult{};
    }
    const QJsonObject object = answer.object();
    // An enabled downloaded reader sees the answer first. If it returns nothing, the built-in
    // reading below takes over; if it returns output without bars, fetchLimits() turns to the
    // logs.
    if (const auto reader = downloaded_.enabled(id())) {
        if (auto output = reader->apply(object, now)) {
            co_return LimitsResult::success(output->bars);
        }
    }
    const QJsonValue rateLimitValue =
        codexValueByPresence(object, QStringLiteral("rate_limit"), QStringLiteral("rateLimit"));
    const QJsonObject rateLimit = rateLimitValue.toObject();
    QList<LimitBar> bars;
    // The labels are fixed here, whereas localLimits() derives them from the window's length. The
    // ids are the same in both, so a bar keeps its id whichever source supplied it.
    if (auto bar = parseCodexUsageWindow(QStringLiteral("primary_window"),
                                         QStringLiteral("primaryWindow"), QStringLiteral("primary"),
                                         QStringLiteral("Current session"), rateLimit, now)) {
        bars.append(*bar);
    }
    if (auto bar = parseCodexUsageWindow(
            QStringLiteral("secondary_window"), QStringLiteral("secondaryWindow"),
            QStringLiteral("secondary"), QStringLiteral("This week"), rateLimit, now)) {
        bars.append(*bar);
    }
    if (bars.isEmpty()) {
        co_return LimitsResult{};
    }
    const QJsonValue plan =
        codexValueByPresence(object, QStringLiteral("plan_type"), QStringLiteral("planType"));
    co_return LimitsResult::success(
        bars, plan.isString() ? std::optional(plan.toString()) : std::nullopt);
}

// The coroutine and its pool task both use `this`, so the provider must stay alive until the task
// has finished.
QCoro::Task<LimitsResult> CodexProvider::fetchLimits() {
    const QDateTime now = env_.clock.now();
    const auto remote = co_await fetchRemoteLimits(now);
    if (remote && !remote->bars.isEmpty()) {
        co_return *remote;
    }
    // Reading up to twenty logs in full must not stall the main thread.
    co_return co_await QtConcurrent::run([this, now] { return localLimits(now); });
}

std::optional<QList<UsageEntry>> CodexProvider::entries(const QDateTime& cutoff) {
    // No folder gives nothing, while a folder without logs gives an empty list, so callers can
    // tell the two apart.
    if (!QFileInfo::exists(codexHome())) {
        return std::nullopt;
    }
    const ReadStop::Reading reading;
    const FileCache::LineParser parser{QByteArray(kCodexTokenCountMarker), parseCodexLogLine};
    QList<UsageEntry> entries;
    for (const SessionFile& file : sessionFiles()) {
        // Appending to a log moves its modification time forward, so a file last changed before
        // the cutoff is skipped without being read.
        if (file.modified < cutoff) {
            continue;
        }
        for (const UsageEntry& entry : cache_.entries(file.path, parser)) {
            // A recent file can still hold old calls: with a cutoff on the 10th, a log running
            // from the 9th to the 12th loses its calls of the 9th. A call exactly at the cutoff
            // counts.
            if (entry.date >= cutoff) {
                entries.append(entry);
            }
        }
        // Stopped partway: what was read is no count.
        if (ReadStop::stopped()) {
            return std::nullopt;
        }
    }
    return entries;
}
