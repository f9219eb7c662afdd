#include "readers/ByteScan.h"

#include <array>
#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ByteScan {

namespace {

// Bytes by how often they turn up in session logs (JSON with English and code in its
// strings), most common first; bytes not listed are rarer than all of them.
constexpr std::string_view kCommonFirst =
    "\" etaoinsrlcdhump:,fgybw\\.-_v{}0123456789kSTACIxE/=\n()[]";

constexpr std::array<unsigned char, 256> kCommonness = [] {
    std::array<unsigned char, 256> rank{};
    for (size_t i = 0; i < kCommonFirst.size(); ++i) {
        rank[static_cast<unsigned char>(kCommonFirst[i])] =
            static_cast<unsigned char>(kCommonFirst.size() - i);
    }
    return rank;
}();

int commonness(char c) {
    return kCommonness[static_cast<unsigned char>(c)];
}

// The two positions in the needle whose bytes are rarest: a block is tested for those first,
// and only the few places where both match are compared in full. A quoted key like the usage
// marker starts and ends in the most common byte of all, so its ends make a poor test.
struct Probe {
    qsizetype first = 0;
    qsizetype second = 0;
};

Probe probeFor(const char* needle, qsizetype needleSize) {
    Probe probe;
    int best = commonness(needle[0]);
    for (qsizetype i = 1; i < needleSize; ++i) {
        if (commonness(needle[i]) < best) {
            best = commonness(needle[i]);
            probe.first = i;
        }
    }
    probe.second = probe.first == 0 ? 1 : 0;
    best = commonness(needle[probe.second]);
    for (qsizetype i = 0; i < needleSize; ++i) {
        if (i != probe.first && commonness(needle[i]) < best) {
            best = commonness(needle[i]);
            probe.second = i;
        }
    }
    return probe;
}

// The first place in `mask` (one bit per position from `at`) where the whole needle is.
inline qsizetype firstMatch(const char* data, qsizetype at, unsigned mask, const char* needle,
                            qsizetype needleSize) {
    while (mask != 0) {
        const int bit = __builtin_ctz(mask);
        if (std::memcmp(data + at + bit, needle, static_cast<size_t>(needleSize)) == 0) {
            return at + bit;
        }
        mask &= mask - 1;
    }
    return -1;
}

// From `from` on, with the C library's search for the rarest byte: what runs without AVX2, and
// the last few bytes with it.
qsizetype findRare(const char* data, qsizetype size, qsizetype from, const char* needle,
                   qsizetype needleSize, const Probe& probe) {
    const char rare = needle[probe.first];
    qsizetype i = from;
    while (i + needleSize <= size) {
        const void* hit = std::memchr(data + i + probe.first, rare,
                                      static_cast<size_t>(size - needleSize - i + 1));
        if (!hit) {
            return -1;
        }
        i = static_cast<const char*>(hit) - data - probe.first;
        if (std::memcmp(data + i, needle, static_cast<size_t>(needleSize)) == 0) {
            return i;
        }
        ++i;
    }
    return -1;
}

#if defined(__x86_64__)

__attribute__((target("avx2"))) qsizetype findAvx2(const char* data, qsizetype size,
                                                   const char* needle, qsizetype needleSize,
                                                   const Probe& probe) {
    const __m256i a = _mm256_set1_epi8(needle[probe.first]);
    const __m256i b = _mm256_set1_epi8(needle[probe.second]);
    qsizetype i = 0;
    for (; i + needleSize + 31 <= size; i += 32) {
        const char* at = data + i;
        const __m256i hits = _mm256_and_si256(
            _mm256_cmpeq_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + probe.first)), a),
            _mm256_cmpeq_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + probe.second)), b));
        const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
        if (mask != 0) {
            const qsizetype found = firstMatch(data, i, mask, needle, needleSize);
            if (found >= 0) {
                return found;
            }
        }
    }
    return findRare(data, size, i, needle, needleSize, probe);
}

const bool hasAvx2 = __builtin_cpu_supports("avx2");

#endif

qsizetype findStringStopScalar(const char* data, qsizetype size, qsizetype from) {
    for (qsizetype i = from; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) {
            return i;
        }
    }
    return size;
}

#if defined(__x86_64__)

__attribute__((target("avx2"))) qsizetype findStringStopAvx2(const char* data, qsizetype size) {
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i backslash = _mm256_set1_epi8('\\');
    // Signed compare: bytes from 0x80 up are negative, so "below 0x20" catches them too.
    const __m256i space = _mm256_set1_epi8(0x20);
    qsizetype i = 0;
    for (; i + 32 <= size; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i stop = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(v, quote), _mm256_cmpeq_epi8(v, backslash)),
            _mm256_cmpgt_epi8(space, v));
        const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(stop));
        if (mask != 0) {
            return i + __builtin_ctz(mask);
        }
    }
    return findStringStopScalar(data, size, i);
}

#endif

}  // namespace

qsizetype find(const char* data, qsizetype size, const char* needle, qsizetype needleSize) {
    if (needleSize <= 0 || size < needleSize) {
        return needleSize <= 0 ? 0 : -1;
    }
    if (needleSize == 1) {
        const void* hit = std::memchr(data, needle[0], static_cast<size_t>(size));
        return hit ? static_cast<const char*>(hit) - data : -1;
    }
    const Probe probe = probeFor(needle, needleSize);
#if defined(__x86_64__)
    if (hasAvx2) {
        return findAvx2(data, size, needle, needleSize, probe);
    }
#endif
    return findRare(data, size, 0, needle, needleSize, probe);
}

qsizetype findStringStop(const char* data, qsizetype size) {
#if defined(__x86_64__)
    if (hasAvx2) {
        return findStringStopAvx2(data, size);
    }
#endif
    return findStringStopScalar(data, size, 0);
}

qsizetype utf8SequenceLength(const char* data, qsizetype size) {
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    if (size < 2) {
        return 0;
    }
    const unsigned char c = s[0];
    qsizetype length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) {
            low = 0xA0;  // overlong below U+0800
        } else if (c == 0xED) {
            high = 0x9F;  // UTF-16 surrogates
        }
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) {
            low = 0x90;  // overlong below U+10000
        } else if (c == 0xF4) {
            high = 0x8F;  // past U+10FFFF
        }
    } else {
        return 0;
    }
    if (size < length || s[1] < low || s[1] > high) {
        return 0;
    }
    for (qsizetype k = 2; k < length; ++k) {
        if ((s[k] & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

bool isValidUtf8(const char* data, qsizetype size) {
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size) {
        // Logs are almost all ASCII: take eight plain bytes at a time.
        if (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = utf8SequenceLength(data + i, size - i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace ByteScan
