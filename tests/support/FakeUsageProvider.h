#pragma once

#include "model/UsageProvider.h"

#include <QSemaphore>

#include <atomic>

// Claude Code's local logs as a test sets them: every read answers `answer` (nothing: the tool
// keeps no logs). Reads run on the thread pool; while `blocking` is on, each one releases
// `inside` when it arrives and then waits until the test releases `gate`; `returned` counts the
// reads that have ended.
class FakeUsageProvider final : public UsageProvider {
public:
    explicit FakeUsageProvider(std::optional<QList<UsageEntry>> answer = QList<UsageEntry>{})
        : answer_(std::move(answer)) {}

    QString id() const override { return QStringLiteral("claude"); }
    QString name() const override { return QStringLiteral("Claude Code"); }
    std::optional<QList<UsageEntry>> entries(const QDateTime&) override {
        ++calls;
        if (blocking) {
            inside.release();
            gate.acquire();
        }
        ++returned;
        return answer_;
    }

    std::atomic<int> calls{0};
    std::atomic<int> returned{0};
    std::atomic<bool> blocking{false};
    QSemaphore inside;
    QSemaphore gate;

private:
    const std::optional<QList<UsageEntry>> answer_;
};
