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
        if (body.size() + input.size() > limit_) {
            state_ = State::overLimit;
        } else {
            body.append(input);
        }
        return state_;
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
            // a header.
            if (inflateReset(&z) != Z_OK) {
                return State::undecodable;
            }
            ended_ = false;
        }
        // One byte past the limit is room enough to know it was passed.
        const qsizetype at = body.size();
        const qint64 room = std::min<qint64>(kStepBytes, limit_ + 1 - at);
        body.resize(at + qsizetype(room));
        z.next_out = reinterpret_cast<Bytef*>(body.data() + at);
        z.avail_out = uInt(room);
        const int result = inflate(&z, Z_NO_FLUSH);
        body.resize(at + qsizetype(room - z.avail_out));
        if (body.size() > limit_) {
            return State::overLimit;
        }
        if (result == Z_STREAM_END) {
            ended_ = true;
            continue;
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

bool BodyDecoder::whole() const {
    return state_ == State::going && (!stream_ || ended_);
}
