#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>

class Clock;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// One download of the updater's: streamed into a device (so a large file never sits in
// memory), cut off as soon as it passes its cap (counted as decoded), given up when the server
// sends nothing for kIdleSeconds or the whole download takes longer than its deadline, and
// stoppable from outside. A success answer that ends before its declared length (the connection
// closing early included), or whose compressed stream stops before its end, failed: it was cut
// short. The words follow the last address a redirect led to: the server is said not to have
// been reached when no answer came from there, and a redirect is never called an error.
namespace UpdateFetch {

inline constexpr double kIdleSeconds = 30;
// The deadline of a small file (the feed, its signature).
inline constexpr double kSmallFileSeconds = 60;
// The deadline of a download of `bytes`: time for a slow line (64 KiB/s) and a margin.
inline constexpr double deadlineFor(qint64 bytes) {
    return 300 + double(bytes) / (64 * 1024);
}

// Shared between the download and whoever may stop it.
struct Handle {
    QPointer<QNetworkReply> reply;
    bool stopped = false;
    void stop();
};

struct Result {
    enum class Outcome { complete, failed, tooLarge, timedOut, stopped };
    Outcome outcome = Outcome::failed;
    QString error;  // for failed: what went wrong, in a sentence
    bool complete() const { return outcome == Outcome::complete; }
};

QCoro::Task<Result> run(QNetworkAccessManager& network, Clock& clock, QUrl url, QIODevice& sink,
                        qint64 cap, double deadlineSeconds, std::shared_ptr<Handle> handle);

}  // namespace UpdateFetch
