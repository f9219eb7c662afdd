#pragma once

#include "model/LimitBar.h"
#include "model/LimitsResult.h"
#include "platform/SharedFlight.h"
#include "readers/claude/OfficialUsageError.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <variant>

class DownloadedReaders;
class SecretStore;
struct Environment;

// Claude's limits from the Anthropic usage endpoint, read with Claude Code's own login.
//
// The application makes one for the whole process; its state lives in memory only and starts
// empty. Everything it is given must outlive its fetches, and so must it while a request is
// under way; a fetch still reading the login when it goes ends there and then, as no login.
// All calls on the main thread: the request is asynchronous there, and only the credentials
// file is read on a worker thread, so the state has a single owner and needs no lock.
//
// Waits: for 300 s after a success, and for the larger of 300 s and the server's Retry-After
// (at most an hour) after a 429, a fetch returns the bars of the last success without asking,
// but only while there are such bars.
//
// Overlapping fetches: the store stops waiting for a read after 25 s while the read may still
// wait on the keyring or the network. A fetch that starts while another is under way makes no
// request of its own: it waits for that one and returns its outcome. So there is at most one
// request and one credentials read at a time, whatever the store does.
class ClaudeOfficialUsage {
public:
    // Requests give up after this long, measured on the environment's clock.
    static constexpr double kRequestTimeout = 15;
    // Reading the login gives up after this long (counted as no login), before the store's own
    // cut-off, so the fetch ends and the next one starts afresh.
    static constexpr double kCredentialsTimeout = 20;
    // Answers longer than this are not usage answers.
    static constexpr qint64 kLargestAnswer = 1024 * 1024;

    ClaudeOfficialUsage(const Environment& env, SecretStore& secrets,
                        const DownloadedReaders& downloaded);
    ~ClaudeOfficialUsage();
    ClaudeOfficialUsage(const ClaudeOfficialUsage&) = delete;
    ClaudeOfficialUsage& operator=(const ClaudeOfficialUsage&) = delete;

    // The current limits. `silent`: the credentials read must never ask to unlock the keyring
    // (a locked keyring then counts as no item). Fails with kind noLogin when Claude Code has no
    // usable login; every other failure carries its text and leaves the state as it was.
    QCoro::Task<LimitsResult> fetchOfficialLimits(bool silent);

    // When the last successful fetch finished; absent before the first.
    std::optional<QDateTime> officialFetchedAt() const { return fetchedAt_; }

private:
    using Answer = std::variant<QList<LimitBar>, OfficialUsageError>;

    QCoro::Task<LimitsResult> fetchNow(bool silent);
    // Reads the login into `token_`; returns the plan it names.
    QCoro::Task<std::optional<QString>> readToken(bool silent);
    QCoro::Task<Answer> request(QString token);
    LimitsResult succeed(QList<LimitBar> bars);
    LimitsResult fail(const OfficialUsageError& error);

    const Environment& env_;
    SecretStore& secrets_;
    const DownloadedReaders& downloaded_;

    std::optional<QString> token_;
    std::optional<QList<LimitBar>> bars_;
    QDateTime nextAllowed_;
    std::optional<QDateTime> fetchedAt_;
    std::shared_ptr<SharedFlight<LimitsResult>> flight_;
    // Goes first when this object goes (declared last): its end ends the login read still
    // waiting, which would otherwise wait for a timer that never fires once the app quits.
    QObject lifetime_;
};
