#pragma once

#include "platform/FolderWatcher.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Clock;
struct Environment;

// Watches the folders where the supported tools write their session files and, once a burst
// of activity settles, calls one callback (the application asks the store to refresh if its
// numbers are stale). Changes are gathered for 2 s before they count as one batch; a batch
// calls back 5 s later unless another batch comes first, but a batch 15 s or more into a
// burst calls back at once and ends the burst. So a tool writing many times a second causes
// about one call every 15 s.
//
// Only the folders that exist at start are watched (with everything below them, subfolders
// made later included); with none, the watcher stays silent. Times come from the clock; the
// callback runs on the main thread, and never after the watcher is gone.
class ActivityWatcher final : public QObject {
    Q_OBJECT

public:
    ActivityWatcher(const Environment& env, std::function<void()> onChange);
    ActivityWatcher(Clock& clock, const QString& home, std::function<void()> onChange,
                    std::unique_ptr<FolderWatcher> watcher);
    ~ActivityWatcher() override;

    // The six folders below `home`, in order: Claude Code's projects, Codex's sessions and
    // Antigravity's two daemon folders, conversations and brain.
    static QStringList candidateFolders(const QString& home);

    // The folders being watched (those of the six that existed at start).
    const QStringList& watchedFolders() const { return watched_; }

    static constexpr double kLatencySeconds = 2.0;
    static constexpr double kDebounceSeconds = 5.0;
    static constexpr double kBurstSeconds = 15.0;

private:
    void onActivity();
    void deliverBatch();
    void scheduleFire();
    void fire(quint64 generation);

    Clock& clock_;
    std::function<void()> onChange_;
    std::unique_ptr<FolderWatcher> watcher_;
    QStringList watched_;
    bool batchOpen_ = false;
    std::optional<QDateTime> burstStart_;
    quint64 generation_ = 0;  // the one pending call that may still run
};
