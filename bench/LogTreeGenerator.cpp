/*
 * Writes reproducible session logs from one seeded generator. generate() divides a byte budget
 * over many files and sends each through writeFile(), which fills it line by line from line();
 * append() sends one existing path down the same way. Every random choice draws from state_, so
 * adding or moving a draw changes what is written after it. session_ is renewed for each file,
 * while lastKeyLine_ and lastUsage_ carry over, so a reply can repeat the key of one in an earlier
 * file.
 */
#include "LogTreeGenerator.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <vector>

namespace {

// text() pastes these into a JSON string unescaped, so no entry may hold a bare quote, backslash
// or control character. The accented words and the arrow put multi-byte UTF-8 into the logs.
const char* const kWords[] = {
    "the",      "build",   "failed", "with",  "error", "in",      "src/main.cpp:42",
    "warning:", "const",   "return", "value", "fixed", "test",    "passed",
    "function", "=>",      "{",      "}",     "(x)",   "42",      "null",
    "résumé",   "→",       "naïve",  "diff",  "--git", "a/b.txt", "+added",
    "-gone",    "@@ -1,4", "ok",     "for",
};
const char* const kModels[] = {"claude-sonnet-4-20250514", "claude-opus-4-1-20250805",
                               "claude-3-5-haiku-20241022"};
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

// An xorshift state of 0 stays 0 for good; the added 1 makes seed 0 start at 1 instead.
LogTreeGenerator::LogTreeGenerator(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}

uint64_t LogTreeGenerator::next() {
    // xorshift64*: fast and good enough for test data.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
}

double LogTreeGenerator::uniform() {
    // Keeps the top 53 bits, as many as a double holds exactly, so the largest result is (2^53 -
    // 1) / 2^53 and 1 is never reached.
    return double(next() >> 11) / double(1ULL << 53);
}

std::string LogTreeGenerator::id(size_t length) {
    std::string out(length, 'x');
    for (char& c : out) {
        // sizeof counts the terminating null as well, hence the - 1: 62 characters, indices 0 to
        // 61.
        c = kAlphabet[next() % (sizeof(kAlphabet) - 1)];
    }
    return out;
}

// Stops at the first word that reaches `bytes`, so the result runs over by 16 bytes at most (a
// 15-byte word and a two-byte escape after bytes - 1); 0 gives an empty string. The low bits of a
// draw pick the word and the high half the separator.
std::string LogTreeGenerator::text(size_t bytes) {
    std::string out;
    out.reserve(bytes + 24);
    while (out.size() < bytes) {
        const uint64_t r = next();
        out += kWords[r % (sizeof(kWords) / sizeof(kWords[0]))];
        // Escaped line breaks and quotes, as tool output is full of them.
        switch ((r >> 32) % 12) {
            case 0:
                out += "\\n";
                break;
            case 1:
                out += "\\\"";
                break;
            case 2:
                out += "\\t";
                break;
            default:
                out += ' ';
                break;
        }
    }
    return out;
}

std::string LogTreeGenerator::timestamp(int64_t ms) const {
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

std::string LogTreeGenerator::line(bool usage, int64_t ms) {
    const std::string head = "{\"parentUuid\":\"" + id(8) + "-" + id(4) + "-" + id(4) + "-" +
                             id(12) +
                             "\",\"isSidechain\":false,\"userType\":\"external\","
                             "\"cwd\":\"/home/dev/project\",\"sessionId\":\"" +
                             session_ + "\",\"version\":\"1.0.51\",\"gitBranch\":\"main\",";
    if (!usage) {
        // Tool output from 300 B to 200 KB, spread evenly on a log scale.
        const auto size = size_t(300.0 * std::pow(200000.0 / 300.0, uniform()));
        // Half the size, because the body goes into the line twice: as the result's content and as
        // stdout.
        const std::string body = text(size / 2);
        return head +
               "\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":[{\"tool_use_id\":"
               "\"toolu_" +
               id(24) + "\",\"type\":\"tool_result\",\"content\":\"" + body +
               "\",\"is_error\":false}]},\"uuid\":\"" + id(36) + "\",\"timestamp\":\"" +
               timestamp(ms) + "\",\"toolUseResult\":{\"stdout\":\"" + body +
               "\",\"stderr\":\"\",\"interrupted\":false,\"isImage\":false}}\n";
    }
    std::string keyPart;
    std::string usagePart;
    // No draw is spent on this until a first reply exists. A repeat leaves the stored key in
    // place, so one key can come up several times running.
    if (!lastKeyLine_.empty() && next() % 5 == 0) {
        keyPart = lastKeyLine_;  // the same call logged again
        usagePart = lastUsage_;
    } else {
        keyPart = "msg_01" + id(22) + "|req_011C" + id(20);
        usagePart = "{\"input_tokens\":" + std::to_string(next() % 50) +
                    ",\"cache_creation_input_tokens\":" + std::to_string(next() % 5000) +
                    ",\"cache_read_input_tokens\":" + std::to_string(next() % 60000) +
                    ",\"output_tokens\":" + std::to_string(next() % 2000) +
                    ",\"service_tier\":\"standard\"}";
        lastKeyLine_ = keyPart;
        lastUsage_ = usagePart;
    }
    // id() never produces a '|', so the first one is the separator between the two ids.
    const size_t bar = keyPart.find('|');
    const std::string messageId = keyPart.substr(0, bar);
    const std::string requestId = keyPart.substr(bar + 1);
    // Drawn anew for a repeat too, as are the text and the uuid: only the two ids and the usage
    // match the earlier line.
    const char* model = kModels[next() % 3];
    return head + "\"message\":{\"id\":\"" + messageId +
           "\",\"type\":\"message\",\"role\":\"assistant\",\"model\":\"" + model +
           "\",\"content\":[{\"type\":\"text\",\"text\":\"" + text(300 + next() % 2500) +
           "\"}],\"stop_reason\":null,\"stop_sequence\":null,\"usage\":" + usagePart +
           "},\"requestId\":\"" + requestId + "\",\"type\":\"assistant\",\"uuid\":\"" + id(36) +
           "\",\"timestamp\":\"" + timestamp(ms) + "\"}\n";
}

// `bytes` limits what this call adds, whatever an appended file already holds. Without `append` an
// existing file is emptied first.
bool LogTreeGenerator::writeFile(const QString& path, size_t bytes, int64_t startMs, int64_t endMs,
                                 bool append) {
    QFile file(path);
    if (!file.open(append ? QIODevice::Append : QIODevice::WriteOnly)) {
        return false;
    }
    session_ = id(8) + "-" + id(4) + "-" + id(4) + "-" + id(4) + "-" + id(12);
    std::string chunk;
    size_t written = 0;
    int64_t ms = startMs;
    // Roughly one line per 20 KB of the budget; the clock advances evenly to `endMs`.
    const int64_t step = std::max<int64_t>(1, (endMs - startMs) / int64_t(bytes / 20000 + 1));
    while (written < bytes) {
        std::string next = line(this->next() % 2 == 0, std::min(ms, endMs));
        ms += 1 + int64_t(this->next() % uint64_t(step));
        // Stay within the budget: over thousands of small files, one long line too many each
        // would add up to far more than asked for.
        const bool full = written + chunk.size() + next.size() > bytes;
        // The first line goes in even when it alone breaks the budget, so a file with a budget is
        // never empty: with 5,000 bytes allowed, an 8,000-byte first line is written and ends the
        // file. A later line that doesn't fit is dropped.
        if (!full || written + chunk.size() == 0) {
            chunk += next;
        }
        // Flushing above 1 MiB bounds the memory used. The loop condition sees only flushed bytes,
        // but nothing is left behind in `chunk`, as a line that doesn't fit flushes it before the
        // break.
        if (full || chunk.size() > (1 << 20)) {
            if (file.write(chunk.data(), qint64(chunk.size())) != qint64(chunk.size())) {
                return false;
            }
            written += chunk.size();
            chunk.clear();
            if (full) {
                break;
            }
        }
    }
    return true;
}

bool LogTreeGenerator::generate(const QString& home, double megabytes, int files,
                                const QDateTime& now) {
    const auto totalBytes = size_t(megabytes * 1024 * 1024);
    if (files <= 0) {
        files = std::max(1, int(std::lround(megabytes * 3.5)));
    }
    // File sizes vary a lot: a log-normal spread around the mean.
    std::vector<double> weights(static_cast<size_t>(files));
    double sum = 0;
    for (double& weight : weights) {
        // The Box-Muller transform, which makes a normal value from two uniform ones. 1 -
        // uniform() lies in (0, 1], so the logarithm never gets 0.
        const double normal =
            std::sqrt(-2 * std::log(1 - uniform())) * std::cos(2 * 3.141592653589793 * uniform());
        weight = std::exp(normal);
        sum += weight;
    }
    const int64_t nowMs = now.toMSecsSinceEpoch();
    const int64_t spanMs = 6LL * 24 * 3600 * 1000;
    // One folder per 30 files, filled in turn: 100 files go to 3 folders, fewer than 60 to one.
    const int projects = std::max(1, files / 30);
    for (int i = 0; i < files; ++i) {
        const QString folder =
            QStringLiteral("%1/.claude/projects/-home-dev-project-%2").arg(home).arg(i % projects);
        if (!QDir().mkpath(folder)) {
            return false;
        }
        const QString path = folder + QLatin1Char('/') + QString::fromStdString(id(8)) +
                             QStringLiteral("-session.jsonl");
        const auto bytes =
            std::max<size_t>(1, size_t(double(totalBytes) * weights[size_t(i)] / sum));
        // Starts at least an hour before `now`; the session then lasts one to five hours, cut off
        // at `now`.
        const int64_t start = nowMs - spanMs + int64_t(uniform() * double(spanMs - 3600000));
        const int64_t end = std::min(nowMs, start + 3600000 + int64_t(uniform() * 4 * 3600000));
        if (!writeFile(path, bytes, start, end, false)) {
            return false;
        }
    }
    return true;
}

bool LogTreeGenerator::append(const QString& path, double megabytes, const QDateTime& now) {
    const int64_t nowMs = now.toMSecsSinceEpoch();
    // The new lines are spread over the minute before `now`.
    return writeFile(path, size_t(megabytes * 1024 * 1024), nowMs - 60000, nowMs, true);
}
