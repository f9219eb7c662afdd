#include "readers/ByteScan.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ByteScan {

namespace {

qsizetype findScalar(const char* data, qsizetype size, qsizetype from, const char* needle,
                     qsizetype needleSize) {
    const char first = needle[0];
    qsizetype i = from;
    while (i + needleSize <= size) {
        const void* hit =
            std::memchr(data + i, first, static_cast<size_t>(size - needleSize - i + 1));
        if (!hit) {
            return -1;
        }
        i = static_cast<const char*>(hit) - data;
        if (std::memcmp(data + i, needle, static_cast<size_t>(needleSize)) == 0) {
            return i;
        }
        ++i;
    }
    return -1;
}

#if defined(__x86_64__)

// Compares the first, a middle and the last byte of the needle at 32 positions at once and
// checks the few candidates in full. JSON is full of quotes, so testing only the ends of a
// quoted marker would stop far too often.
__attribute__((target("avx2"))) qsizetype findAvx2(const char* data, qsizetype size,
                                                   const char* needle, qsizetype needleSize) {
    const qsizetype middle = needleSize / 2;
    const qsizetype last = needleSize - 1;
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i mid = _mm256_set1_epi8(needle[middle]);
    const __m256i end = _mm256_set1_epi8(needle[last]);
    qsizetype i = 0;
    for (; i + last + 32 <= size; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + middle));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + last));
        const __m256i eq = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, mid)),
            _mm256_cmpeq_epi8(c, end));
        auto mask = static_cast<unsigned>(_mm256_movemask_epi8(eq));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(data + i + bit + 1, needle + 1, static_cast<size_t>(last)) == 0) {
                return i + bit;
            }
            mask &= mask - 1;
        }
    }
    return findScalar(data, size, i, needle, needleSize);
}

qsizetype findSse2(const char* data, qsizetype size, const char* needle, qsizetype needleSize) {
    const qsizetype middle = needleSize / 2;
    const qsizetype last = needleSize - 1;
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i mid = _mm_set1_epi8(needle[middle]);
    const __m128i end = _mm_set1_epi8(needle[last]);
    qsizetype i = 0;
    for (; i + last + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + middle));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + last));
        const __m128i eq =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, mid)),
                          _mm_cmpeq_epi8(c, end));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(eq));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(data + i + bit + 1, needle + 1, static_cast<size_t>(last)) == 0) {
                return i + bit;
            }
            mask &= mask - 1;
        }
    }
    return findScalar(data, size, i, needle, needleSize);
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
#if defined(__x86_64__)
    if (needleSize >= 2) {
        return hasAvx2 ? findAvx2(data, size, needle, needleSize)
                       : findSse2(data, size, needle, needleSize);
    }
#endif
    return findScalar(data, size, 0, needle, needleSize);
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
