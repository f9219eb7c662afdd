// Measures Claude Code token counting over a home folder: one cold pass, N warm passes with
// nothing new, and optionally one pass after appending to the newest log. Prints one JSON line
// per pass. See bench/README.md.

#include "LogTreeGenerator.h"

#include "model/ProviderReport.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Environment.h"
#include "readers/DownloadedReaders.h"
#include "readers/LogFiles.h"
#include "readers/claude/ClaudeProvider.h"
#include "readers/codex/CodexProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

// Counts what the provider hands to the report builder.
class CountingProvider final : public UsageProvider {
public:
    // `inner` is only borrowed and has to outlive this object; main() declares it first.
    explicit CountingProvider(UsageProvider& inner) : inner_(inner) {}
    QString id() const override { return inner_.id(); }
    QString name() const override { return inner_.name(); }
    std::optional<QList<UsageEntry>> entries(const QDateTime& cutoff) override {
        auto result = inner_.entries(cutoff);
        // Holds the result of the latest call only. No result at all counts as 0, just like an
        // empty list.
        count = result ? result->size() : 0;
        return result;
    }
    qsizetype count = 0;

private:
    UsageProvider& inner_;
};

// Covers all threads, so over a pass the difference can exceed the wall time when several of them
// work at once.
double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double peakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // This is the highest value since the process started and never falls: a warm pass reports at
    // least the cold pass's peak.
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// `name` is just a label. What makes a pass cold or warm is what earlier calls left in the
// provider's cache, so the order of the calls in main() matters.
void pass(const char* name, CountingProvider& provider) {
    const double cpuBefore = cpuMs();
    const auto start = std::chrono::steady_clock::now();
    const ProviderReport report =
        ProviderReport::fromEntries(provider, QDateTime::currentDateTimeUtc());
    // Both measurements end before the printing, which therefore doesn't count.
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
    const double cpu = cpuMs() - cpuBefore;
    std::printf(
        "{\"pass\":\"%s\",\"ms\":%.3f,\"entries\":%lld,\"tokens\":%lld,\"output\":%lld,"
        "\"messages\":%lld,\"cpuMs\":%.3f,\"peakMb\":%.1f}\n",
        name, wall.count(), static_cast<long long>(provider.count),
        static_cast<long long>(report.week.tokens), static_cast<long long>(report.week.output),
        static_cast<long long>(report.week.messages), cpu, peakMb());
    // Piped output is buffered in blocks; the flush hands over each line at once, and keeps it if
    // a later pass crashes.
    std::fflush(stdout);
}

QString newestLog(const QString& home) {
    QString newest;
    qint64 newestMs = 0;
    for (const QString& root : claudeProjectRoots(home)) {
        for (const FileCache::File& file : LogFiles::find(root, "jsonl")) {
            // The first file is taken whatever its time, so a log without a known time, counted as
            // 0, can still be chosen. Of equal times the first found stays. The result is empty
            // only when there is no log.
            if (newest.isEmpty() || file.state.modifiedMs.value_or(0) > newestMs) {
                newest = file.path;
                newestMs = file.state.modifiedMs.value_or(0);
            }
        }
    }
    return newest;
}

// Codex session logs as the limits fallback finds them: many short event lines and some long
// tool outputs. Only the oldest log has rate-limit snapshots, so the pass reads all of them.
bool writeCodexLogs(const QString& folder, int count, double mb) {
    if (!QDir().mkpath(folder)) {
        return false;
    }
    // The line feed comes from an ordinary literal joined to the raw one, where \n would remain
    // two characters.
    const QByteArray snapshot =
        R"({"timestamp":"2026-12-16T11:00:00.000Z","type":"event_msg","payload":{"type":"token_count","info":null,"rate_limits":{"primary":{"used_percent":20,"window_minutes":300},"secondary":{"used_percent":30,"window_minutes":10080}}}})"
        "\n";
    // The fixed seed gives the same sequence of lines on each fresh run.
    QRandomGenerator random(7);
    for (int i = 0; i < count; ++i) {
        QFile file(
            QStringLiteral("%1/rollout-%2.jsonl").arg(folder).arg(i, 2, 10, QLatin1Char('0')));
        // Logs from an earlier run are kept as they are, so a new count or size affects only files
        // that don't exist yet. To change the others, delete them first.
        if (file.exists()) {
            continue;
        }
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        const qint64 target = qint64(mb * 1024 * 1024);
        qint64 written = 0;
        QByteArray line;
        while (written < target) {
            // Of 100 values, 0 and 1 make a snapshot in the first file and a short line elsewhere;
            // up to 94 the text has 60 to 399 characters, and from 95 on 2,000 to 19,999.
            const quint32 kind = random.bounded(100);
            if (kind < 2 && i == 0) {
                line = snapshot;
            } else {
                const int length =
                    kind < 95 ? int(random.bounded(60, 400)) : int(random.bounded(2000, 20000));
                line = R"({"type":"response_item","payload":{"type":"message","text":")" +
                       QByteArray(length, 'x') + "\"}}\n";
            }
            written += file.write(line);
        }
        // Guarantees a snapshot at the end of the oldest log, even if the draws above gave none or
        // the size is 0.
        if (i == 0) {
            file.write(snapshot);
        }
        // Written in order, so the oldest is the first.
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(i - count),
                         QFileDevice::FileModificationTime);
    }
    return true;
}

// One pass of the Codex limits fallback over the 20 newest session logs.
void codexPass(const QString& home) {
    // The order of these declarations matters: locals are destroyed in reverse, so `codex` and
    // `env` go before the clock, defaults and network manager they were given.
    SystemClock clock;
    Defaults defaults;
    Defaults groupDefaults;
    QNetworkAccessManager network;
    Environment env{clock, defaults, groupDefaults, network, home, QString(), false, QString()};
    DownloadedReaders noDownloads;
    CodexProvider codex(env, noDownloads);
    // Taken after the setup, so that only localLimits() is measured.
    const double cpuBefore = cpuMs();
    const auto start = std::chrono::steady_clock::now();
    const QList<LimitBar> bars = codex.localLimits(QDateTime::currentDateTimeUtc()).bars;
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
    std::printf(
        "{\"pass\":\"codex-logs\",\"ms\":%.3f,\"bars\":%lld,\"cpuMs\":%.3f,\"peakMb\":%.1f}\n",
        wall.count(), static_cast<long long>(bars.size()), cpuMs() - cpuBefore, peakMb());
    std::fflush(stdout);
}

int usage() {
    std::fprintf(stderr,
                 "usage: meterwick-bench-tokens --home DIR [--repeat N] [--append-mb M]\n"
                 "       meterwick-bench-tokens --generate DIR --size-mb N [--files F] "
                 "[--seed S]\n"
                 "       meterwick-bench-tokens --codex-home DIR [--codex-logs N] "
                 "[--codex-log-mb M]\n");
    // The exit code for wrong arguments; a failure to write files returns 1.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString home;
    QString generateInto;
    int repeat = 3;
    double appendMb = 0;
    double sizeMb = 0;
    int files = 0;
    quint64 seed = 1;
    QString codexHome;
    int codexLogs = 20;
    double codexLogMb = 25;
    // Arguments come in pairs, and a flag without a value ends in the usage text. The value is
    // taken unseen: in "--home --repeat", the home folder would be "--repeat". A flag given twice
    // keeps its last value.
    while (!args.isEmpty()) {
        const QString flag = args.takeFirst();
        if (args.isEmpty()) {
            return usage();
        }
        const QString value = args.takeFirst();
        // Only the number conversions can clear this; a value such as "3x" then leads to the usage
        // text.
        bool ok = true;
        if (flag == QLatin1String("--home")) {
            home = value;
        } else if (flag == QLatin1String("--repeat")) {
            repeat = value.toInt(&ok);
        } else if (flag == QLatin1String("--append-mb")) {
            appendMb = value.toDouble(&ok);
        } else if (flag == QLatin1String("--generate")) {
            generateInto = value;
        } else if (flag == QLatin1String("--size-mb")) {
            sizeMb = value.toDouble(&ok);
        } else if (flag == QLatin1String("--files")) {
            files = value.toInt(&ok);
        } else if (flag == QLatin1String("--codex-home")) {
            codexHome = value;
        } else if (flag == QLatin1String("--codex-logs")) {
            codexLogs = value.toInt(&ok);
        } else if (flag == QLatin1String("--codex-log-mb")) {
            codexLogMb = value.toDouble(&ok);
        } else if (flag == QLatin1String("--seed")) {
            seed = value.toULongLong(&ok);
        } else {
            return usage();
        }
        if (!ok) {
            return usage();
        }
    }

    // The modes exclude each other and are tried in this order: --codex-home wins over --generate,
    // and counting over --home runs only without either.
    if (!codexHome.isEmpty()) {
        // Only the home folder given counts, whatever the environment says.
        qunsetenv("CODEX_HOME");
        // The date in the path is fixed, so a later run finds the logs that an earlier one wrote.
        if (!writeCodexLogs(codexHome + QStringLiteral("/.codex/sessions/2026/12/16"), codexLogs,
                            codexLogMb)) {
            std::fprintf(stderr, "could not write Codex logs below %s\n", qPrintable(codexHome));
            return 1;
        }
        codexPass(codexHome);
        return 0;
    }
    if (!generateInto.isEmpty()) {
        // The size starts at 0, which makes --size-mb mandatory with --generate.
        if (sizeMb <= 0) {
            return usage();
        }
        // The same seed, size and file count give the same names and texts; the dates move with
        // the current time.
        LogTreeGenerator generator(seed);
        if (!generator.generate(generateInto, sizeMb, files, QDateTime::currentDateTimeUtc())) {
            std::fprintf(stderr, "could not write the tree below %s\n", qPrintable(generateInto));
            return 1;
        }
        return 0;
    }
    // A repeat of 0 is allowed and leaves just the cold pass.
    if (home.isEmpty() || repeat < 0 || appendMb < 0) {
        return usage();
    }

    // A cache of its own, so every run starts as a fresh launch would.
    ClaudeProvider claude(home, false, std::make_shared<FileCache>());
    // The same provider serves all the passes below, so what the cold one cached is there for the
    // warm ones.
    CountingProvider provider(claude);
    pass("cold", provider);
    for (int i = 0; i < repeat; ++i) {
        pass("warm", provider);
    }
    if (appendMb > 0) {
        const QString newest = newestLog(home);
        // A generator with the same seed would replay the draws that a tree made by --generate
        // began with; the next seed gives the new lines ids of their own.
        LogTreeGenerator generator(seed + 1);
        if (newest.isEmpty() ||
            !generator.append(newest, appendMb, QDateTime::currentDateTimeUtc())) {
            std::fprintf(stderr, "no log to append to below %s\n", qPrintable(home));
            return 1;
        }
        pass("append", provider);
    }
    return 0;
}
