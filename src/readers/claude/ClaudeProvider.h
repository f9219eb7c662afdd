#pragma once

#include "model/UsageProvider.h"
#include "readers/FileCache.h"
#include "readers/claude/ClaudeLogLine.h"

#include <QStringList>

#include <memory>
#include <mutex>

struct Environment;

// The folders where Claude Code keeps its session logs, under `home`, in the order they are
// searched: ".claude/projects", then ".config/claude/projects".
QStringList claudeProjectRoots(const QString& home);

// Claude Code's local token counts: the model calls logged in its session logs ("*.jsonl" at
// any depth below the project folders). A call logged in several files (a resumed session
// copies its history) counts once: the first appearance of a "<message id>|<request id>" key
// wins, in folder order and then file-walk order; calls without either id always count.
//
// Files are read incrementally and in parallel. The merged list is kept between calls and
// handed out again, without being rebuilt, while no file changed and no entry or file falls
// behind the moving cut-off.
class ClaudeProvider final : public UsageProvider {
public:
    explicit ClaudeProvider(const Environment& env);
    explicit ClaudeProvider(QString home, bool simulateFreshInstall = false,
                            std::shared_ptr<FileCache> cache = std::make_shared<FileCache>());
    ~ClaudeProvider() override;

    QString id() const override { return QStringLiteral("claude"); }
    QString name() const override { return QStringLiteral("Claude Code"); }
    // Nothing with the fresh-install switch on or when neither folder exists; otherwise the
    // calls dated at or after `cutoff` from files modified at or after it (or of unknown date).
    std::optional<QList<UsageEntry>> entries(const QDateTime& cutoff) override;

    // The Claude log line parser with its marker, as the file cache takes it.
    static const FileCache::LineParser& lineParser();

private:
    struct State;

    QString home_;
    bool simulateFreshInstall_;
    std::shared_ptr<FileCache> cache_;
    std::mutex mutex_;  // one count at a time per provider
    std::unique_ptr<State> state_;
};
