#pragma once

#include "model/LimitBar.h"
#include "model/LimitsResult.h"
#include "model/UsageProvider.h"
#include "readers/FileCache.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class DownloadedReaders;
struct Environment;

// What Codex leaves in its own folder: token counts from its session logs, and its limits from
// the ChatGPT usage endpoint (called with Codex's saved sign-in) or, failing that, from the
// rate-limit snapshots in its newest session logs. Only reads; never writes Codex's files.
class CodexProvider final : public UsageProvider {
public:
    // `downloaded` may override how the usage answer is read.
    CodexProvider(Environment& env, const DownloadedReaders& downloaded);

    QString id() const override { return QStringLiteral("codex"); }
    QString name() const override { return QStringLiteral("Codex"); }

    // The calls logged since `cutoff`; nothing when the Codex folder does not exist. Reads only
    // what was appended since the last call. Safe to call off the main thread.
    std::optional<QList<UsageEntry>> entries(const QDateTime& cutoff) override;

    // The limits: the endpoint's when it gives any, else the newest session logs', with the plan
    // the source that gave them named. Never fails; may be empty. Main thread; file reading
    // happens on the thread pool.
    QCoro::Task<LimitsResult> fetchLimits();

    // The environment's CODEX_HOME when not empty, else ".codex" in the home folder; a path that
    // never exists while simulating a fresh install.
    QString codexHome() const;

    struct SessionFile {
        QString path;
        QDateTime modified;
    };
    // Every "*.jsonl" below "sessions" and "archived_sessions", newest first.
    QList<SessionFile> sessionFiles() const;

    // The rate-limit snapshot of the newest of the 20 newest session logs that has one, and the
    // plan it names.
    LimitsResult localLimits(const QDateTime& now) const;

    // The endpoint's bars and plan; no bars when auth.json has no token or the answer gives no
    // window; absent when the call failed (no auth.json, transport error, not JSON).
    QCoro::Task<std::optional<LimitsResult>> fetchRemoteLimits(QDateTime now);

private:
    Environment& env_;
    const DownloadedReaders& downloaded_;
    // The session logs read so far, kept for the life of the provider.
    FileCache cache_;
};
