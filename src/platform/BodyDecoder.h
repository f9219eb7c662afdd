#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

struct z_stream_s;

// The body of an HTTP answer as it comes off the connection, decoded from its Content-Encoding
// (none, gzip or deflate: the ones we ask for) into at most `limit` bytes in all. Decoding stops as
// soon as the output passes the limit, so an answer that unpacks to far more than it weighs
// costs no more memory than the limit. A compressed body is whole only once its stream has
// reached its own end: data that stops before that was cut short, whatever length the answer
// declared. "deflate" is read in zlib's form and, as browsers read it, also without zlib's
// header (bare deflate data, which some servers send under that name).
class BodyDecoder {
public:
    enum class State {
        going,        // all that came is decoded; more may come
        overLimit,    // the decoded body passed the limit; nothing more is taken
        undecodable,  // an encoding we did not ask for, or data that is not what it claims
    };

    // What a request asks for, so that every answer is one of these.
    static constexpr char kAcceptedEncodings[] = "gzip, deflate";

    BodyDecoder(const QByteArray& contentEncoding, qint64 limit);
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    // Decodes `input` onto the end of `body`. The limit counts all that every call decoded, so
    // a caller that passes each piece on may hand in an empty `body` each time.
    State feed(QByteArrayView input, QByteArray& body);
    // Whether what was fed is the whole body: always for a plain one, and for a compressed one
    // once its stream has ended.
    bool whole() const;

private:
    State inflateInto(QByteArrayView input, QByteArray& body);
    // Starts again on what was fed so far (the refused header and `rest`) as bare deflate data.
    State readAsRaw(QByteArrayView rest, QByteArray& body);

    static constexpr qsizetype kZlibHeaderBytes = 2;

    qint64 limit_;
    qint64 decoded_ = 0;
    State state_ = State::going;
    std::unique_ptr<z_stream_s> stream_;  // none for a plain body
    bool ended_ = false;
    // "deflate" whose header zlib has not yet accepted: a refusal then means bare deflate data,
    // to be read again from the start (kept in `head_`, the most a header takes).
    bool mayBeRaw_ = false;
    QByteArray head_;
    bool raw_ = false;
};
