#include "readers/claude/ClaudeLogLine.h"

#include "readers/ByteScan.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void skipSpace(const char*& p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) {
        ++p;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A JSON string's bytes between its quotes, still escaped when `escaped`.
struct RawText {
    std::string_view bytes;
    bool escaped = false;
};

// `p` at the opening quote; on success `p` is past the closing one.
bool scanString(const char*& p, const char* end, RawText& text) {
    ++p;
    const char* start = p;
    text.escaped = false;
    for (;;) {
        p += ByteScan::findStringStop(p, end - p);
        if (p >= end) {
            return false;
        }
        if (*p == '"') {
            text.bytes = std::string_view(start, static_cast<size_t>(p - start));
            ++p;
            return true;
        }
        if (static_cast<unsigned char>(*p) >= 0x80) {
            // Outside strings JSON is ASCII, so checking each sequence here checks the line.
            const qsizetype length = ByteScan::utf8SequenceLength(p, end - p);
            if (length == 0) {
                return false;
            }
            p += length;
            continue;
        }
        if (*p != '\\') {
            return false;  // a raw control character
        }
        text.escaped = true;
        if (++p >= end) {
            return false;
        }
        if (*p == 'u') {
            if (end - p < 5) {
                return false;
            }
            for (int i = 1; i <= 4; ++i) {
                if (hexValue(p[i]) < 0) {
                    return false;
                }
            }
            p += 5;
        } else {
            switch (*p) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    ++p;
                    break;
                default:
                    return false;
            }
        }
    }
}

// A member's key and its colon, with `p` at the key's opening quote; leaves `p` after the colon.
bool scanMemberKey(const char*& p, const char* end, RawText& key) {
    if (p >= end || *p != '"' || !scanString(p, end, key)) {
        return false;
    }
    skipSpace(p, end);
    if (p >= end || *p != ':') {
        return false;
    }
    ++p;
    return true;
}

bool scanMemberKey(const char*& p, const char* end) {
    RawText key;
    return scanMemberKey(p, end, key);
}

// What a one-letter escape other than \u stands for.
QLatin1Char unescaped(char c) {
    static constexpr std::string_view kLetters = "bfnrt";
    static constexpr std::string_view kMeanings = "\b\f\n\r\t";
    const size_t at = kLetters.find(c);
    return QLatin1Char(at == std::string_view::npos ? c : kMeanings[at]);
}

QString decode(const RawText& text) {
    const std::string_view bytes = text.bytes;
    if (!text.escaped) {
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    QString out;
    out.reserve(qsizetype(bytes.size()));
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t slash = bytes.find('\\', i);
        const size_t plainEnd = slash == std::string_view::npos ? bytes.size() : slash;
        out.append(QString::fromUtf8(bytes.data() + i, qsizetype(plainEnd - i)));
        if (slash == std::string_view::npos) {
            break;
        }
        const char c = bytes[slash + 1];  // the scan made sure the escape is complete
        i = slash + 2;
        if (c == 'u') {
            char16_t unit = 0;
            for (int k = 0; k < 4; ++k) {
                unit = char16_t(unit * 16 + hexValue(bytes[i + size_t(k)]));
            }
            out.append(QChar(unit));
            i += 4;
        } else {
            out.append(unescaped(c));
        }
    }
    return out;
}

bool keyIs(const RawText& key, std::string_view name) {
    if (!key.escaped) {
        return key.bytes == name;
    }
    return decode(key) == QLatin1StringView(name.data(), qsizetype(name.size()));
}

// Checks one JSON number; `whole` gets its value when that is a whole number that fits.
bool scanNumber(const char*& p, const char* end, std::optional<qint64>* whole) {
    const char* start = p;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }
    if (p >= end || !isDigit(*p)) {
        return false;
    }
    if (*p == '0') {
        ++p;
    } else {
        while (p < end && isDigit(*p)) {
            ++p;
        }
    }
    const char* integerEnd = p;
    bool plain = true;
    if (p < end && *p == '.') {
        plain = false;
        ++p;
        if (p >= end || !isDigit(*p)) {
            return false;
        }
        while (p < end && isDigit(*p)) {
            ++p;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        plain = false;
        ++p;
        if (p < end && (*p == '+' || *p == '-')) {
            ++p;
        }
        if (p >= end || !isDigit(*p)) {
            return false;
        }
        while (p < end && isDigit(*p)) {
            ++p;
        }
    }
    if (!whole) {
        return true;
    }
    if (plain) {
        quint64 value = 0;
        const quint64 limit = negative ? (quint64(1) << 63) : (quint64(1) << 63) - 1;
        for (const char* d = negative ? start + 1 : start; d < integerEnd; ++d) {
            const auto digit = quint64(*d - '0');
            if (value > (limit - digit) / 10) {
                return true;  // too big for a count: not a whole number we can hold
            }
            value = value * 10 + digit;
        }
        *whole = negative ? qint64(0 - value) : qint64(value);
        return true;
    }
    double value = 0;
    const auto parsed = std::from_chars(start, p, value);
    if (parsed.ec == std::errc() && std::isfinite(value) && value == std::trunc(value) &&
        value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
        *whole = qint64(value);
    }
    return true;
}

bool scanLiteral(const char*& p, const char* end, std::string_view word) {
    if (size_t(end - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0) {
        return false;
    }
    p += word.size();
    return true;
}

// Checks and steps over one value of any kind. Nesting is followed with a stack of its own, so
// a line of ten thousand brackets cannot exhaust the thread's stack.
bool skipValue(const char*& p, const char* end) {
    std::string open;  // '{' or '[' per level
    for (;;) {
        // A value is expected here.
        skipSpace(p, end);
        if (p >= end) {
            return false;
        }
        bool closed = true;
        switch (*p) {
            case '{':
            case '[': {
                const char opener = *p++;
                skipSpace(p, end);
                if (p < end && *p == (opener == '{' ? '}' : ']')) {
                    ++p;
                    break;
                }
                open.push_back(opener);
                closed = false;
                break;
            }
            case '"': {
                RawText ignored;
                if (!scanString(p, end, ignored)) {
                    return false;
                }
                break;
            }
            case 't':
            case 'f':
            case 'n':
                if (!scanLiteral(p, end, *p == 't' ? "true" : *p == 'f' ? "false" : "null")) {
                    return false;
                }
                break;
            default:
                if (!scanNumber(p, end, nullptr)) {
                    return false;
                }
                break;
        }
        if (!closed) {
            // Just inside a non-empty container: an object starts with a key.
            if (open.back() == '{' && !scanMemberKey(p, end)) {
                return false;
            }
            continue;
        }
        // After a complete value: close containers or move to the next member.
        for (;;) {
            if (open.empty()) {
                return true;
            }
            skipSpace(p, end);
            if (p >= end) {
                return false;
            }
            const bool object = open.back() == '{';
            if (*p == (object ? '}' : ']')) {
                ++p;
                open.pop_back();
                continue;
            }
            if (*p != ',') {
                return false;
            }
            ++p;
            if (object) {
                skipSpace(p, end);
                if (!scanMemberKey(p, end)) {
                    return false;
                }
            }
            break;
        }
    }
}

// Walks the members of the object at `p` (at its "{"), handing each key to `member` with `p` at
// the value, which `member` must step over. Later duplicates of a key win, as they do in Qt's
// JSON reader.
template <typename Member>
bool scanObject(const char*& p, const char* end, Member&& member) {
    ++p;
    skipSpace(p, end);
    if (p < end && *p == '}') {
        ++p;
        return true;
    }
    for (;;) {
        skipSpace(p, end);
        RawText key;
        if (!scanMemberKey(p, end, key)) {
            return false;
        }
        skipSpace(p, end);
        if (p >= end || !member(key, p)) {
            return false;
        }
        skipSpace(p, end);
        if (p >= end) {
            return false;
        }
        if (*p == '}') {
            ++p;
            return true;
        }
        if (*p != ',') {
            return false;
        }
        ++p;
    }
}

// A text member: kept when it is a JSON string, forgotten when a later duplicate is not.
bool readText(const char*& p, const char* end, std::optional<RawText>& into) {
    if (*p == '"') {
        RawText text;
        if (!scanString(p, end, text)) {
            return false;
        }
        into = text;
        return true;
    }
    into.reset();
    return skipValue(p, end);
}

bool readCount(const char*& p, const char* end, qint64& into) {
    into = 0;
    if (*p == '-' || isDigit(*p)) {
        std::optional<qint64> whole;
        if (!scanNumber(p, end, &whole)) {
            return false;
        }
        into = whole.value_or(0);
        return true;
    }
    return skipValue(p, end);
}

struct Usage {
    qint64 input = 0;
    qint64 output = 0;
    qint64 cacheWrite = 0;
    qint64 cacheRead = 0;
};

struct Message {
    std::optional<RawText> id;
    std::optional<RawText> model;
    std::optional<Usage> usage;
};

// Each parsing thread keeps the few model names it has met, so thousands of entries share a
// handful of strings instead of allocating one each.
QString internedModel(const RawText& raw) {
    if (raw.escaped) {
        return decode(raw);
    }
    thread_local std::vector<std::pair<std::string, QString>> models;
    for (const auto& [bytes, name] : models) {
        if (bytes == raw.bytes) {
            return name;
        }
    }
    QString name = decode(raw);
    if (models.size() < 64) {
        models.emplace_back(std::string(raw.bytes), name);
    }
    return name;
}

bool twoDigits(const char* p, int& value) {
    if (!isDigit(p[0]) || !isDigit(p[1])) {
        return false;
    }
    value = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

qint64 daysFromCivil(qint64 year, int month, int day) {
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<qint64> parseFractionalInternetDateMs(QByteArrayView text) {
    // YYYY-MM-DDTHH:MM:SS.f…(Z|±HH:MM)
    const char* p = text.data();
    const qsizetype size = text.size();
    if (size < 22 || p[4] != '-' || p[7] != '-' || p[10] != 'T' || p[13] != ':' || p[16] != ':' ||
        p[19] != '.') {
        return std::nullopt;
    }
    int century, yearInCentury, month, day, hour, minute, second;
    if (!twoDigits(p, century) || !twoDigits(p + 2, yearInCentury) || !twoDigits(p + 5, month) ||
        !twoDigits(p + 8, day) || !twoDigits(p + 11, hour) || !twoDigits(p + 14, minute) ||
        !twoDigits(p + 17, second)) {
        return std::nullopt;
    }
    const int year = century * 100 + yearInCentury;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    qsizetype i = 20;
    int millis = 0;
    int digits = 0;
    while (i < size && isDigit(p[i])) {
        if (digits < 3) {
            millis = millis * 10 + (p[i] - '0');
        }
        ++digits;
        ++i;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    for (int k = digits; k < 3; ++k) {
        millis *= 10;
    }
    int offsetMinutes = 0;
    if (i + 1 == size && (p[i] == 'Z' || p[i] == 'z')) {
        // UTC
    } else if (i + 6 == size && (p[i] == '+' || p[i] == '-') && p[i + 3] == ':') {
        int zoneHours, zoneMinutes;
        if (!twoDigits(p + i + 1, zoneHours) || !twoDigits(p + i + 4, zoneMinutes) ||
            zoneHours > 23 || zoneMinutes > 59) {
            return std::nullopt;
        }
        offsetMinutes = (zoneHours * 60 + zoneMinutes) * (p[i] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const qint64 days = daysFromCivil(year, month, day);
    const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
    return seconds * 1000 + millis;
}

std::optional<UsageEntry> parseClaudeLogLine(QByteArrayView line) {
    constexpr qsizetype markerSize = sizeof(kClaudeUsageMarker) - 1;
    if (ByteScan::find(line.data(), line.size(), kClaudeUsageMarker, markerSize) < 0) {
        return std::nullopt;
    }
    return parseMarkedClaudeLogLine(line);
}

std::optional<UsageEntry> parseMarkedClaudeLogLine(QByteArrayView line) {
    const char* p = line.data();
    const char* end = p + line.size();
    std::optional<RawText> timestamp;
    std::optional<RawText> requestId;
    std::optional<Message> message;

    auto usageMember = [&](const RawText& key, const char*& at) {
        Usage& usage = *message->usage;
        if (keyIs(key, "input_tokens")) {
            return readCount(at, end, usage.input);
        }
        if (keyIs(key, "output_tokens")) {
            return readCount(at, end, usage.output);
        }
        if (keyIs(key, "cache_creation_input_tokens")) {
            return readCount(at, end, usage.cacheWrite);
        }
        if (keyIs(key, "cache_read_input_tokens")) {
            return readCount(at, end, usage.cacheRead);
        }
        return skipValue(at, end);
    };
    auto messageMember = [&](const RawText& key, const char*& at) {
        if (keyIs(key, "id")) {
            return readText(at, end, message->id);
        }
        if (keyIs(key, "model")) {
            return readText(at, end, message->model);
        }
        if (keyIs(key, "usage")) {
            if (*at != '{') {
                message->usage.reset();
                return skipValue(at, end);
            }
            message->usage = Usage{};
            return scanObject(at, end, usageMember);
        }
        return skipValue(at, end);
    };
    auto topMember = [&](const RawText& key, const char*& at) {
        if (keyIs(key, "timestamp")) {
            return readText(at, end, timestamp);
        }
        if (keyIs(key, "requestId")) {
            return readText(at, end, requestId);
        }
        if (keyIs(key, "message")) {
            if (*at != '{') {
                message.reset();
                return skipValue(at, end);
            }
            message = Message{};
            return scanObject(at, end, messageMember);
        }
        return skipValue(at, end);
    };

    skipSpace(p, end);
    if (p >= end || *p != '{' || !scanObject(p, end, topMember)) {
        return std::nullopt;
    }
    skipSpace(p, end);
    if (p != end || !timestamp || !message || !message->usage) {
        return std::nullopt;
    }
    const QByteArray decodedTime = timestamp->escaped ? decode(*timestamp).toUtf8() : QByteArray();
    const std::optional<qint64> ms = parseFractionalInternetDateMs(
        timestamp->escaped
            ? QByteArrayView(decodedTime)
            : QByteArrayView(timestamp->bytes.data(), qsizetype(timestamp->bytes.size())));
    if (!ms) {
        return std::nullopt;
    }

    UsageEntry entry;
    const bool hasId = message->id && !message->id->bytes.empty();
    const bool hasRequest = requestId && !requestId->bytes.empty();
    if (hasId || hasRequest) {
        const bool escaped = (hasId && message->id->escaped) || (hasRequest && requestId->escaped);
        if (escaped) {
            entry.key = UsageKey::of((hasId ? decode(*message->id) : QString()) + QLatin1Char('|') +
                                     (hasRequest ? decode(*requestId) : QString()));
        } else {
            // No allocation for the usual case: both ids plain text, already UTF-8.
            const std::string_view id = hasId ? message->id->bytes : std::string_view();
            const std::string_view request = hasRequest ? requestId->bytes : std::string_view();
            thread_local std::string key;
            key.assign(id);
            key += '|';
            key += request;
            entry.key = UsageKey::of(QByteArrayView(key.data(), qsizetype(key.size())));
        }
    }
    entry.date = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    entry.model = message->model ? internedModel(*message->model) : QStringLiteral("unknown");
    entry.input = message->usage->input;
    entry.output = message->usage->output;
    entry.cacheWrite = message->usage->cacheWrite;
    entry.cacheRead = message->usage->cacheRead;
    return entry;
}
