/*
 * Thins out raw folder changes into occasional calls of one callback, using two delays in a row on
 * the clock. The first change opens a batch in onActivity, which swallows further ones until
 * deliverBatch closes it; scheduleFire then sets up the call that fire makes. These steps share
 * their state without a lock, so they must run on one thread.
 */
#include "readers/ActivityWatcher.h"

#include "platform/Clock.h"
#include "platform/Environment.h"

#include <QFileInfo>

ActivityWatcher::ActivityWatcher(const Environment& env, std::function<void()> onChange)
    : ActivityWatcher(env.clock, env.home, std::move(onChange), FolderWatcher::create()) {}

ActivityWatcher::ActivityWatcher(Clock& clock, const QString& home, std::function<void()> onChange,
                                 std::unique_ptr<FolderWatcher> watcher)
    : clock_(clock), onChange_(std::move(onChange)), watcher_(std::move(watcher)) {
    for (const QString& folder : candidateFolders(home)) {
        if (QFileInfo(folder).isDir()) {
            watched_.append(folder);
        }
    }
    if (watched_.isEmpty() || !watcher_) {
        return;
    }
    // The watcher is owned here and dies first, so its callback never outlives this object.
    if (!watcher_->start(watched_, [this] { onActivity(); })) {
        watcher_.reset();
    }
}

ActivityWatcher::~ActivityWatcher() {
    watcher_.reset();  // stop before the members its callback uses go away
}

QStringList ActivityWatcher::candidateFolders(const QString& home) {
    const QStringList below{
        QStringLiteral(".claude/projects"),
        QStringLiteral(".codex/sessions"),
        QStringLiteral(".gemini/antigravity/daemon"),
        QStringLiteral(".gemini/antigravity-ide/daemon"),
        QStringLiteral(".gemini/antigravity/conversations"),
        QStringLiteral(".gemini/antigravity/brain"),
    };
    QStringList folders;
    for (const QString& path : below) {
        folders.append(home + QLatin1Char('/') + path);
    }
    return folders;
}

void ActivityWatcher::onActivity() {
    // Changes within the latency are delivered together, as one batch.
    if (batchOpen_) {
        return;
    }
    batchOpen_ = true;
    clock_.callAfter(kLatencySeconds, this, [this] { deliverBatch(); });
}

void ActivityWatcher::deliverBatch() {
    batchOpen_ = false;
    scheduleFire();
}

void ActivityWatcher::scheduleFire() {
    // Earlier calls stay queued on the clock; they still run, but fire() finds their number
    // outdated and drops them.
    const quint64 generation = ++generation_;  // cancels the pending call
    const QDateTime now = clock_.now();
    if (!burstStart_) {
        burstStart_ = now;
    }
    // With batches at 0, 4, 8, 12 and 16 s, the first four each push the call 5 s back; at 16 s,
    // 16000 ms reaches the 15000 ms limit and the delay is 0.
    const double delay =
        burstStart_->msecsTo(now) >= qint64(kBurstSeconds * 1000) ? 0.0 : kDebounceSeconds;
    clock_.callAfter(delay, this, [this, generation] { fire(generation); });
}

void ActivityWatcher::fire(quint64 generation) {
    if (generation != generation_) {
        return;
    }
    // Cleared before the callback, so the next batch measures its burst from its own time.
    burstStart_.reset();
    if (onChange_) {
        onChange_();
    }
}
