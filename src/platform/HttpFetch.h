#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class BodyDecoder;
class Clock;
class QNetworkAccessManager;
class QNetworkReply;

// One HTTP exchange as the readers and the cloud database need it: the status and body of an
// answer, or why there was none. The time-out bounds the whole exchange and runs on the
// injected clock (so tests can expire it in virtual time). Answers larger than the cap are cut
// off as soon as they pass it, and Qt never holds much more than kHttpReadBufferBytes unread
// (over HTTP/2, a few windows of kHttp2WindowBytes), so an endless answer costs no more
// memory than the cap. The cap is on the body as decoded: a compressed answer is unpacked no
// further than the cap, so one that would unpack far past it costs no more. An answer that
// breaks off, ends before the length it declared, or whose compressed stream stops before its
// end, is no answer. Unless the request says otherwise, redirects
// are followed only to the same origin: our requests carry credentials.
inline constexpr qint64 kHttpReadBufferBytes = 64 * 1024;
inline constexpr qint32 kHttp2WindowBytes = 256 * 1024;

struct HttpResponse {
    enum class Outcome {
        answered,        // an HTTP answer arrived (any status)
        transportError,  // no whole answer: refused, reset, TLS failure, cut short, undecodable
        tooLarge,        // the answer was longer than the cap and was cut off
        timedOut,
    };
    Outcome outcome = Outcome::transportError;
    int status = 0;
    QByteArray body;
    QString errorText;
    QList<QPair<QByteArray, QByteArray>> headers;

    bool answered() const { return outcome == Outcome::answered; }
    // The first header of that name (case-insensitive), or empty.
    QByteArray header(const QByteArray& name) const;
};

struct HttpFetchOptions {
    QByteArray verb = "GET";
    QByteArray body;
    double timeoutSeconds = 15;
    qint64 maxBodyBytes = 8 * 1024 * 1024;
};

QCoro::Task<HttpResponse> httpFetch(QNetworkAccessManager& network, QNetworkRequest request,
                                    Clock& clock, HttpFetchOptions options = {});

// Whether an answer that ended without an error came whole: its body (`received` bytes as they
// came off the connection, before `decoder` decoded them) is as long as the answer declared,
// and a compressed one reached the end of its stream. Over HTTP/2 Qt reports no error for an
// answer that ends before its declared length, and a compressed stream can stop before its end
// even where the length is right. `decoder` is null when no byte of body came.
bool answerCameWhole(const QNetworkReply& reply, const QByteArray& verb, qint64 received,
                     const BodyDecoder* decoder);

// Whether the last address a reply went to has answered. Qt follows a redirect itself and keeps
// the redirect's status until the next address answers, so when that address answers nothing
// (refused, closed before a byte) the reply ends with that error beside the redirect's 3xx, a
// status read alone as an answer that never came. Made before the reply can have answered.
class LastHop {
public:
    explicit LastHop(const QNetworkReply& reply);
    bool answered() const;

private:
    const QNetworkReply& reply_;
    // Set when a redirect is followed, cleared when the next address answers.
    std::shared_ptr<bool> waiting_ = std::make_shared<bool>(false);
};
