#include "platform/BodyDecoder.h"

#include <algorithm>

#include <zlib.h>

namespace {

// Output is made in steps of this much, so that a small answer takes little memory.
constexpr qint64 kStepBytes = 64 * 1024;

}  // namespace

BodyDecoder::BodyDecoder(const QByteArray& contentEncoding, qint64 limit) : limit_(limit) {
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity") {
        return;
    }
    if (encoding != "gzip" && encoding != "x-gzip" && encoding != "deflate") {
        state_ = State::undecodable;
        return;
    }
    stream_ = std::make_unique<z_stream>();
    // Some servers send "deflate" without zlib's header, as bare deflate data; browsers and Qt
    // read that too, so it is tried once the header proves missing.
    mayBeRaw_ = encoding == "deflate";
    // The header tells gzip from zlib's form; servers send either for both names.
    if (inflateInit2(stream_.get(), MAX_WBITS + 32) != Z_OK) {
        stream_.reset();
        state_ = State::undecodable;
    }
}

BodyDecoder::~BodyDecoder() {
    if (stream_) {
        inflateEnd(stream_.get());
    }
}

BodyDecoder::State BodyDecoder::feed(QByteArrayView input, QByteArray& body) {
    if (state_ != State::going || input.isEmpty()) {
        return state_;
    }
    if (!stream_) {
        if (decoded_ + input.size() > limit_) {
            state_ = State::overLimit;
        } else {
            body.append(input);
            decoded_ += input.size();
        }
        return state_;
    }
    if (mayBeRaw_ && head_.size() < kZlibHeaderBytes) {
        head_.append(input.first(std::min(input.size(), kZlibHeaderBytes - head_.size())));
    }
    state_ = inflateInto(input, body);
    return state_;
}

BodyDecoder::State BodyDecoder::inflateInto(QByteArrayView input, QByteArray& body) {
    z_stream& z = *stream_;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = uInt(input.size());
    for (;;) {
        if (ended_) {
            if (z.avail_in == 0) {
                return State::going;
            }
            // Data after the end: the next of several gzip members, or garbage that fails as
            // a header. Bare deflate data has no members: whatever follows it is garbage.
            if (raw_ || inflateReset(&z) != Z_OK) {
                return State::undecodable;
            }
            ended_ = false;
        }
        // One byte past the limit is room enough to know it was passed.
        const qsizetype at = body.size();
        const qint64 room = std::min<qint64>(kStepBytes, limit_ + 1 - decoded_);
        body.resize(at + qsizetype(room));
        z.next_out = reinterpret_cast<Bytef*>(body.data() + at);
        z.avail_out = uInt(room);
        const int result = inflate(&z, Z_NO_FLUSH);
        body.resize(at + qsizetype(room - z.avail_out));
        decoded_ += room - z.avail_out;
        if (decoded_ > limit_) {
            return State::overLimit;
        }
        if (result == Z_STREAM_END) {
            ended_ = true;
            mayBeRaw_ = false;
            continue;
        }
        // zlib refuses a header within its first two bytes, before anything comes out.
        if (result == Z_DATA_ERROR && mayBeRaw_ && z.total_in <= uLong(kZlibHeaderBytes) &&
            z.total_out == 0) {
            return readAsRaw(
                QByteArrayView(reinterpret_cast<const char*>(z.next_in), qsizetype(z.avail_in)),
                body);
        }
        // No progress: all of the input is taken and nothing more comes out of it.
        if (result == Z_BUF_ERROR) {
            return State::going;
        }
        if (result != Z_OK) {
            return State::undecodable;
        }
        if (z.avail_in == 0 && z.avail_out != 0) {
            return State::going;
        }
    }
}

BodyDecoder::State BodyDecoder::readAsRaw(QByteArrayView rest, QByteArray& body) {
    // What zlib took as a header is the start of the data; `rest` (not yet taken) follows it.
    QByteArray again = head_.left(qsizetype(stream_->total_in));
    again.append(rest);
    head_.clear();
    mayBeRaw_ = false;
    if (inflateReset2(stream_.get(), -MAX_WBITS) != Z_OK) {
        return State::undecodable;
    }
    raw_ = true;
    return inflateInto(again, body);
}

bool BodyDecoder::whole() const {
    return state_ == State::going && (!stream_ || ended_);
}
