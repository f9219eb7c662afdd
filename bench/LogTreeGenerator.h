#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string>

// Writes Claude Code-like session logs for the token benchmark: per project folder a few dozen
// session files; lines from 300 B to 200 KB of tool output, half of all lines assistant
// replies with usage, and a fifth of those repeating the key of an earlier one (a message in
// several content blocks, or a resumed session copying its history).
class LogTreeGenerator {
public:
    explicit LogTreeGenerator(uint64_t seed = 1);

    // Fills `home`/.claude/projects with about `megabytes` MB in `files` files (0: about 3.5
    // per MB), dated within the six days before `now`. Returns false when a file can't be
    // written.
    bool generate(const QString& home, double megabytes, int files, const QDateTime& now);

    // Appends about `megabytes` MB of new lines dated `now` to `path`.
    bool append(const QString& path, double megabytes, const QDateTime& now);

private:
    uint64_t next();
    double uniform();  // [0, 1)
    std::string id(size_t length);
    std::string text(size_t bytes);
    std::string timestamp(int64_t ms) const;
    // One line (with its line feed) at `ms`; `usage` chooses an assistant reply.
    std::string line(bool usage, int64_t ms);
    bool writeFile(const QString& path, size_t bytes, int64_t startMs, int64_t endMs, bool append);

    uint64_t state_;
    std::string session_;
    std::string lastKeyLine_;  // the message id and request id of a recent reply
    std::string lastUsage_;
};
