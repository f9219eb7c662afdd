#include "model/UsageKey.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <cstring>
#include <string>

namespace {

struct SipState {
    quint64 v0, v1, v2, v3;

    static quint64 rotl(quint64 x, int b) { return (x << b) | (x >> (64 - b)); }

    void round() {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
    void absorb(quint64 m) {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
    quint64 squeeze() {
        for (int i = 0; i < 4; ++i) {
            round();
        }
        return v0 ^ v1 ^ v2 ^ v3;
    }
};

// Keys are compared only within one run, never stored, so each run draws its own: ids written
// to collide under a key known in advance cannot do so here.
struct ProcessKey {
    quint64 k0 = QRandomGenerator::system()->generate64();
    quint64 k1 = QRandomGenerator::system()->generate64();
};

// SipHash-2-4 with its 128-bit output, under this run's key.
void sipHash128(const unsigned char* data, size_t size, quint64& low, quint64& high) {
    static const ProcessKey key;
    const quint64 k0 = key.k0;
    const quint64 k1 = key.k1;
    SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL ^ 0xee,
               k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL};
    const size_t whole = size & ~size_t(7);
    for (size_t i = 0; i < whole; i += 8) {
        quint64 m;
        std::memcpy(&m, data + i, 8);
        s.absorb(qFromLittleEndian(m));
    }
    quint64 last = quint64(size) << 56;
    for (size_t i = whole; i < size; ++i) {
        last |= quint64(data[i]) << (8 * (i - whole));
    }
    s.absorb(last);
    s.v2 ^= 0xee;
    low = s.squeeze();
    s.v1 ^= 0xdd;
    high = s.squeeze();
}

}  // namespace

UsageKey UsageKey::of(QByteArrayView utf8) {
    UsageKey key;
    if (utf8.isEmpty()) {
        return key;
    }
    sipHash128(reinterpret_cast<const unsigned char*>(utf8.data()), size_t(utf8.size()), key.low_,
               key.high_);
    if (key.isEmpty()) {
        key.low_ = 1;  // the one value that means no key
    }
    return key;
}

UsageKey UsageKey::of(QStringView text) {
    // UTF-8 that also encodes a lone surrogate like any other unit, so distinct texts stay
    // distinct.
    thread_local std::string bytes;
    bytes.clear();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        }
        if (c < 0x80) {
            bytes += char(c);
        } else if (c < 0x800) {
            bytes += char(0xc0 | (c >> 6));
            bytes += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            bytes += char(0xe0 | (c >> 12));
            bytes += char(0x80 | ((c >> 6) & 0x3f));
            bytes += char(0x80 | (c & 0x3f));
        } else {
            bytes += char(0xf0 | (c >> 18));
            bytes += char(0x80 | ((c >> 12) & 0x3f));
            bytes += char(0x80 | ((c >> 6) & 0x3f));
            bytes += char(0x80 | (c & 0x3f));
        }
    }
    return of(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}
