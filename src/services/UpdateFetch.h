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
// memory), cut off as soon as it passes its cap, given up when the server sends nothing for
// kIdleSeconds, and stoppable from outside.
namespace UpdateFetch {

inline constexpr double kIdleSeconds = 30;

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
                        qint64 cap, std::shared_ptr<Handle> handle);

}  // namespace UpdateFetch
