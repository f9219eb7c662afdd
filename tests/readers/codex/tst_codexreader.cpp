/*
 * Writes Codex logs and login files into a test home, points the service address at a local fake
 * server, and checks the token entries and limit bars that come back. Two sources feed the bars:
 * the usage endpoint, asked with the token from the login file, and the rate-limit snapshots in
 * the session logs, used when the endpoint gives nothing usable. Which logs count depends on their
 * modification times, so a file is written completely before its time is set. Tests that read
 * files build their own environment and provider, so what one provider remembers does not reach
 * the next test.
 */
#include "FakeHttpServer.h"
#include "Fixtures.h"
#include "TestEnvironment.h"
#include "TestRun.h"
#include "platform/DateCoding.h"
#include "readers/DownloadedReaders.h"
#include "readers/ReadStop.h"
#include "readers/RemoteReader.h"
#include "readers/codex/CodexLogParsing.h"
#include "readers/codex/CodexProvider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

#include <sys/stat.h>

namespace {

// The argument is pasted in as it is, so it must be valid JSON. info is null, which makes the line
// a source of limits but not of token counts. The line feed is part of the result; tests of an
// unfinished log cut it off.
QByteArray snapshotLine(const QByteArray& rateLimits) {
    return R"({"timestamp":"2026-12-16T11:00:00.000Z","type":"event_msg","payload":{"type":"token_count","info":null,"rate_limits":)" +
           rateLimits + "}}\n";
}

// ReadWrite keeps the content, where WriteOnly alone would truncate the file, and setFileTime()
// needs the file to be open. Call this after the last write, since writing sets the time anew.
void setModified(const QString& path, const QDateTime& when) {
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.setFileTime(when, QFileDevice::FileModificationTime);
}

}  // namespace

// none_ stays empty throughout, so a provider built with it uses the built-in mapping; the test
// about a downloaded reader brings its own set.
class TestCodexReader : public QObject {
    Q_OBJECT

    DownloadedReaders none_;

private slots:
    void parseLine_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<qint64>("input");
        QTest::addColumn<qint64>("output");
        QTest::addColumn<qint64>("cacheRead");
        // input_tokens includes the cached tokens, so they are subtracted: 100 - 80 = 20 are new
        // input and 80 are cache reads, and no token is counted twice.
        const QByteArray usage =
            R"("payload":{"type":"token_count","info":{"last_token_usage":{"input_tokens":100,"cached_input_tokens":80,"output_tokens":5}}})";
        QTest::newRow("full counts")
            << (R"({"timestamp":"2025-01-02T03:04:05.678Z",)" + usage + "}") << true << qint64(20)
            << qint64(5) << qint64(80);
        // The fraction of a second is required. Without it the whole line is dropped, although its
        // counts are good.
        QTest::newRow("timestamp without fraction")
            << (R"({"timestamp":"2025-01-02T03:04:05Z",)" + usage + "}") << false << qint64(0)
            << qint64(0) << qint64(0);
        QTest::newRow("info null")
            << QByteArray(
                   R"({"timestamp":"2025-01-02T03:04:05.678Z","payload":{"type":"token_count","info":null}})")
            << false << qint64(0) << qint64(0) << qint64(0);
        // A missing or non-numeric count is 0 and does not cost the line: with no cached count the
        // input stays 7, and the text "9" gives an output of 0.
        QTest::newRow("no cached count, text output")
            << QByteArray(
                   R"({"timestamp":"2025-01-02T03:04:05.678Z","payload":{"type":"token_count","info":{"last_token_usage":{"input_tokens":7,"output_tokens":"9"}}}})")
            << true << qint64(7) << qint64(0) << qint64(0);
        QTest::newRow("no marker")
            << QByteArray(
                   R"({"timestamp":"2025-01-02T03:04:05.678Z","payload":{"type":"token","info":{"last_token_usage":{}}}})")
            << false << qint64(0) << qint64(0) << qint64(0);
        // Contains the text "token_count", so a plain search for the marker would let it through;
        // the JSON parse has to refuse it.
        QTest::newRow("not json") << QByteArray(R"(oops "token_count" {)") << false << qint64(0)
                                  << qint64(0) << qint64(0);
        QTest::newRow("timestamp a number") << (R"({"timestamp":1735787045,)" + usage + "}")
                                            << false << qint64(0) << qint64(0) << qint64(0);
    }
    void parseLine() {
        QFETCH(QByteArray, line);
        QFETCH(bool, parses);
        const auto entry = parseCodexLogLine(line);
        QCOMPARE(entry.has_value(), parses);
        if (!parses) {
            return;
        }
        QFETCH(qint64, input);
        QFETCH(qint64, output);
        QFETCH(qint64, cacheRead);
        QCOMPARE(entry->input, input);
        QCOMPARE(entry->output, output);
        QCOMPARE(entry->cacheRead, cacheRead);
        // These lines carry no cache-write count and no model, so an entry gets the fixed values 0
        // and "codex", and its key stays empty.
        QCOMPARE(entry->cacheWrite, qint64(0));
        QCOMPARE(entry->model, QString("codex"));
        QVERIFY(entry->key.isEmpty());
    }

    void entriesComeFromRecentLogsOnly() {
        TestEnvironment t;
        CodexProvider provider(*t.env, none_);
        // With no log folder yet, the answer is no value and not an empty list, which keeps
        // "nothing to read" apart from "read, but nothing used".
        QVERIFY(!provider.entries(t.clock.now().addDays(-7)).has_value());

        // Real time and not the test clock: a newly written file gets its modification time from
        // the system, and the cutoff is compared with that.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime cutoff = now.addDays(-7);
        auto line = [](const QDateTime& when, int input) {
            const QJsonObject usage{{"input_tokens", input}, {"output_tokens", 1}};
            const QJsonObject payload{{"type", "token_count"},
                                      {"info", QJsonObject{{"last_token_usage", usage}}}};
            // ISODateWithMs writes the fraction of a second that the parser insists on, and the
            // compact form below keeps the event on a single line, as a log read line by line
            // needs.
            const QJsonObject event{{"timestamp", when.toString(Qt::ISODateWithMs)},
                                    {"payload", payload}};
            return QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n";
        };
        // One good line, one a minute older than the cutoff and one that is not JSON. A recent
        // file does not make its lines recent: the 999 has to be left out by its own timestamp,
        // and the bad line must not spoil the rest.
        const QString recent = t.writeHomeFile(
            ".codex/sessions/2026/12/16/r.jsonl",
            line(now.addSecs(-60), 10) + line(cutoff.addSecs(-60), 999) + "not json\n");
        // The event in this file is 30 seconds old and would count by itself. The file's time is
        // set one second before the cutoff, though, so the file is skipped and the 500 does not
        // appear.
        const QString stale =
            t.writeHomeFile(".codex/archived_sessions/s.jsonl", line(now.addSecs(-30), 500));
        setModified(stale, cutoff.addSecs(-1));
        // The suffix is matched with case, so the 700 in a .JSONL file is left out although both
        // file and event are recent.
        t.writeHomeFile(".codex/sessions/caps.JSONL", line(now.addSecs(-30), 700));

        auto entries = provider.entries(cutoff);
        QVERIFY(entries.has_value());
        QCOMPARE(entries->size(), 1);
        QCOMPARE(entries->at(0).input, qint64(10));

        // Appended lines are read on the next call; what was read stays counted once.
        QFile file(recent);
        // The same provider is asked again and meets a file it has already read in part. Two
        // entries are right; three would mean that the 10 was counted twice.
        QVERIFY(file.open(QIODevice::Append));
        file.write(line(now.addSecs(-10), 20));
        file.close();
        entries = provider.entries(cutoff);
        QCOMPARE(entries->size(), 2);
        QCOMPARE(entries->at(1).input, qint64(20));
    }

    // Reads that a quit stopped give no count and no limits, and the next read is whole.
    void aStoppedReadGivesNothing() {
        TestEnvironment t;
        CodexProvider provider(*t.env, none_);
        const QDateTime now = t.clock.now();
        const QJsonObject usage{{"input_tokens", 10}, {"output_tokens", 1}};
        const QJsonObject event{
            {"timestamp", QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs)},
            {"payload", QJsonObject{{"type", "token_count"},
                                    {"info", QJsonObject{{"last_token_usage", usage}}}}}};
        // One line holds token counts and the other limits, so both reads would find something if
        // they were not stopped.
        t.writeHomeFile(
            ".codex/sessions/2026/12/16/r.jsonl",
            QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n" +
                snapshotLine(R"({"primary":{"used_percent":20,"window_minutes":300}})"));
        // The stop is global and is lifted before the first check. A failing QVERIFY returns at
        // once, so with the checks first it could leave reads stopped for the tests that follow.
        ReadStop::stopEveryRead();
        const auto stoppedEntries = provider.entries(now.addDays(-7));
        const LimitsResult stoppedLimits = provider.localLimits(now);
        ReadStop::allowReads();
        QVERIFY(!stoppedEntries);
        QVERIFY(stoppedLimits.bars.isEmpty());
        // The provider must not have noted the stopped read as done, or the file would look
        // already read and its entry would stay missing.
        QCOMPARE(provider.entries(now.addDays(-7))->size(), 1);
        QCOMPARE(provider.localLimits(now).bars.size(), 1);
    }

    void windowLabels_data() {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("label");
        // 300, 10080 and 43200 minutes are five hours, seven days and thirty days, which have
        // labels of their own. The other lengths here are given in whole days or hours.
        QTest::newRow("300") << qint64(300) << "Current session";
        QTest::newRow("10080") << qint64(10080) << "This week";
        QTest::newRow("43200") << qint64(43200) << "This month";
        QTest::newRow("2880") << qint64(2880) << "2-day limit";
        // Parts of a unit are cut off, not rounded: 4000 / 1440 is about 2.8 and gives 2 days, and
        // in the rows below 90 / 60 gives 1 hour and 30 / 60 gives 0.
        QTest::newRow("4000") << qint64(4000) << "2-day limit";
        QTest::newRow("90") << qint64(90) << "1-hour limit";
        QTest::newRow("30") << qint64(30) << "0-hour limit";
    }
    void windowLabels() {
        QFETCH(qint64, minutes);
        QFETCH(QString, label);
        QCOMPARE(codexWindowLabel(minutes), label);
        // A window of unknown length still needs a label. This check does not depend on the row
        // and simply runs with each of them.
        QCOMPARE(codexWindowLabel(std::nullopt), QString("Limit"));
    }

    void sessionWindows() {
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
        // One reset lies ten minutes ahead, the other a single second back, which is already
        // enough to count as passed.
        const double future = DateCoding::toUnixSeconds(now) + 600;
        const double past = DateCoding::toUnixSeconds(now) - 1;
        auto window = [](const QByteArray& json) {
            return QJsonDocument::fromJson(json).object();
        };

        // Once the reset has passed, the logged 55 % belongs to a window that is over, so the bar
        // drops to 0 and loses its reset time. Format 'f' with 0 decimals writes the seconds in
        // full; the default format would cut them to six significant digits.
        const auto expired = parseCodexSessionWindow(
            "primary",
            window(R"({"used_percent":55,"window_minutes":300,"resets_at":)" +
                   QByteArray::number(past, 'f', 0) + "}"),
            now);
        QCOMPARE(expired->percent, 0.0);
        QVERIFY(!expired->resetsAt);

        const auto live = parseCodexSessionWindow(
            "secondary",
            window(R"({"used_percent":120,"window_minutes":10080,"resets_at":)" +
                   QByteArray::number(future, 'f', 0) + "}"),
            now);
        QCOMPARE(live->percent, 120.0);  // logged values are not clamped
        QCOMPARE(live->label, QString("This week"));
        QCOMPARE(live->resetsAt, now.addSecs(600));

        // Without resets_at there is no telling whether the window has ended, so the logged
        // percent is kept. Without window_minutes the label falls back to the plain one.
        const auto noReset =
            parseCodexSessionWindow("primary", window(R"({"used_percent":3})"), now);
        QCOMPARE(noReset->percent, 3.0);
        QVERIFY(!noReset->resetsAt);
        QCOMPARE(noReset->label, QString("Limit"));

        // A percent given as text, or a null in place of the window, gives no bar at all rather
        // than one at 0 %.
        QVERIFY(!parseCodexSessionWindow("primary", window(R"({"used_percent":"3"})"), now));
        QVERIFY(!parseCodexSessionWindow("primary", QJsonValue(), now));
    }

    void localLimitsUseTheNewestSnapshot() {
        TestEnvironment t;
        CodexProvider provider(*t.env, none_);
        const QDateTime now = t.clock.now();
        const QByteArray reset = QByteArray::number(DateCoding::toUnixSeconds(now) + 3600, 'f', 0);
        const QString older = t.writeHomeFile(
            ".codex/sessions/2026/12/15/a.jsonl",
            snapshotLine(R"({"primary":{"used_percent":90,"window_minutes":300}})"));
        // The newer log sits in the archive folder, two levels down, and must be found there all
        // the same. Inside it the later snapshot wins, 20 over 10, and the closing line that is no
        // event must not hide it.
        const QString newer = t.writeHomeFile(
            ".codex/archived_sessions/deep/er/b.jsonl",
            snapshotLine(R"({"primary":{"used_percent":10,"window_minutes":300}})") +
                snapshotLine(
                    R"({"plan_type":"pro","primary":{"used_percent":20,"window_minutes":300,"resets_at":)" +
                    reset + R"(},"secondary":{"used_percent":30,"window_minutes":10080}})") +
                "{\"not\":\"an event\"}\n");
        // The suffix is matched with case here as well, so the 99 must not turn up.
        t.writeHomeFile(".codex/sessions/ignored.JSONL",
                        snapshotLine(R"({"primary":{"used_percent":99}})"));
        // Two hours back against one minute back: the modification time decides which log is the
        // newest, since the path deep/er names no date.
        setModified(older, now.addSecs(-7200));
        setModified(newer, now.addSecs(-60));

        const LimitsResult local = provider.localLimits(now);
        const QList<LimitBar>& bars = local.bars;
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars[0].percent, 20.0);
        QCOMPARE(bars[0].label, QString("Current session"));
        QCOMPARE(bars[1].id, QString("secondary"));
        // The plan comes from the snapshot that gave the bars; the earlier line in the same log
        // and the older log name none.
        QCOMPARE(local.plan, std::optional<QString>("pro"));
    }

    // The log's last snapshot counts whether or not its line feed has been written; a line cut
    // short while it is written, or one that is no snapshot, leaves the one before it.
    void localLimitsReadTheLastLine_data() {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<double>("percent");
        const QByteArray older = snapshotLine(R"({"primary":{"used_percent":10}})");
        const QByteArray newer = snapshotLine(R"({"primary":{"used_percent":20}})");
        // Removes just the line feed, which leaves a complete JSON object.
        const QByteArray newerUnended = newer.chopped(1);
        QTest::newRow("last line with its line feed") << older + newer << 20.0;
        QTest::newRow("last line without a line feed") << older + newerUnended << 20.0;
        QTest::newRow("only line, without a line feed") << newerUnended << 20.0;
        // The line feed is taken off so that it can be put back as CR LF; the carriage return must
        // not disturb the split into lines.
        QTest::newRow("last line without a line feed, in CRLF log")
            << older.chopped(1) + "\r\n" + newerUnended << 20.0;
        QTest::newRow("last line cut short while written")
            << older + newerUnended.left(newerUnended.size() / 2) << 10.0;
        // Valid JSON with limits in it, but it lacks the token_count type and a timestamp, so the
        // 30 is ignored and the 10 before it stands.
        QTest::newRow("unended last line without the marker")
            << older + R"({"payload":{"rate_limits":{"primary":{"used_percent":30}}}})" << 10.0;
    }
    void localLimitsReadTheLastLine() {
        QFETCH(QByteArray, log);
        QFETCH(double, percent);
        TestEnvironment t;
        CodexProvider provider(*t.env, none_);
        t.writeHomeFile(".codex/sessions/2026/12/16/a.jsonl", log);
        const LimitsResult local = provider.localLimits(t.clock.now());
        QCOMPARE(local.bars.size(), 1);
        QCOMPARE(local.bars[0].percent, percent);
    }

    void localLimitsStopAtTheFirstSnapshot() {
        TestEnvironment t;
        CodexProvider provider(*t.env, none_);
        const QDateTime now = t.clock.now();
        const QString oldest = t.writeHomeFile(".codex/sessions/old.jsonl",
                                               snapshotLine(R"({"primary":{"used_percent":40}})"));
        setModified(oldest, now.addDays(-30));
        // The newest log does hold a snapshot, only one whose windows are both null. That settles
        // the search with no bars and the plan "plus"; going on would pair the 40 % from 30 days
        // ago with the newer plan.
        const QString newest = t.writeHomeFile(
            ".codex/sessions/new.jsonl",
            snapshotLine(R"({"plan_type":"plus","primary":null,"secondary":null})"));
        setModified(newest, now.addSecs(-5));
        const LimitsResult local = provider.localLimits(now);
        QVERIFY(local.bars.isEmpty());
        QCOMPARE(local.plan, std::optional<QString>("plus"));
    }

    void onlyTheTwentyNewestFilesAreSearched() {
        TestEnvironment t;
        CodexProvider provider(*t.env, none_);
        const QDateTime now = t.clock.now();
        setModified(t.writeHomeFile(".codex/sessions/oldest.jsonl",
                                    snapshotLine(R"({"primary":{"used_percent":40}})")),
                    now.addDays(-40));
        // f0 to f19 lie 1 to 20 minutes back and hold no snapshot. They fill the twenty places,
        // which leaves the log with the 40 % as number 21.
        for (int i = 0; i < 20; ++i) {
            setModified(t.writeHomeFile(QString(".codex/sessions/f%1.jsonl").arg(i), "{}\n"),
                        now.addSecs(-60 * (i + 1)));
        }
        QVERIFY(provider.localLimits(now).bars.isEmpty());
        // With one file fewer the old log moves up to place 20 and its bar appears, so its age of
        // 40 days was not what kept it out.
        QFile::remove(t.home() + "/.codex/sessions/f19.jsonl");
        QCOMPARE(provider.localLimits(now).bars.size(), 1);
    }

    void codexHomeFollowsTheEnvironment() {
        TestEnvironment t;
        CodexProvider provider(*t.env, none_);
        QCOMPARE(provider.codexHome(), t.home() + "/.codex");
        // An empty variable counts as unset; taken as a path it would lead away from the home
        // folder. The same provider sees each change made here, so the folder is not fixed when
        // the provider is built.
        t.env->codexHome = "";
        QCOMPARE(provider.codexHome(), t.home() + "/.codex");
        t.env->codexHome = "/srv/elsewhere";
        QCOMPARE(provider.codexHome(), QString("/srv/elsewhere"));
        // A simulated fresh install overrides the folder set just before, so logs that exist there
        // are not looked at and no session files are found.
        t.env->simulateFreshInstall = true;
        QCOMPARE(provider.codexHome(), QString("/nonexistent-fresh-mode"));
        QVERIFY(provider.sessionFiles().isEmpty());
    }

    void endpointMapping_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<double>>("percents");
        QTest::addColumn<QString>("plan");  // empty: none reported
        QTest::newRow("recorded answer")
            << fixture("codex/wham-usage.json") << QStringList{"primary", "secondary"}
            << QList<double>{12, 0} << "pro";
        // Percents from the endpoint are held between 0 and 100, so 150 becomes 100 and -5 becomes
        // 0. Those from the logs are passed on as they are.
        QTest::newRow("snake case, clamped")
            << QByteArray(
                   R"({"plan_type":"team","rate_limit":{"primary_window":{"used_percent":150},"secondary_window":{"used_percent":-5}}})")
            << QStringList{"primary", "secondary"} << QList<double>{100, 0} << "team";
        // The camel-case spelling is understood at each level, down to usedPercent, and a single
        // window is enough for an answer.
        QTest::newRow("camel case")
            << QByteArray(
                   R"({"planType":"plus","rateLimit":{"secondaryWindow":{"usedPercent":42.5}}})")
            << QStringList{"secondary"} << QList<double>{42.5} << "plus";
        // The camel-case name stands in for a missing key, not for a null one, so the good window
        // under rateLimit is not used.
        QTest::newRow("present null wins over camel twin")
            << QByteArray(R"({"rate_limit":null,"rateLimit":{"primaryWindow":{"usedPercent":1}}})")
            << QStringList{} << QList<double>{} << "";
        // Text is not converted to a number, and a plan is reported only together with bars, so
        // "pro" is dropped as well.
        QTest::newRow("text percent: no bars, so no plan")
            << QByteArray(
                   R"({"plan_type":"pro","rate_limit":{"primary_window":{"used_percent":"7"}}})")
            << QStringList{} << QList<double>{} << "";
    }
    void endpointMapping() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, ids);
        QFETCH(QList<double>, percents);
        QFETCH(QString, plan);
        TestEnvironment t;
        FakeHttpServer server;
        // Sends the provider to the fake server in place of the real service, so it has to be set
        // before the fetch.
        t.defaults->setString("serviceAddress.chatgptWebsite", server.baseUrl().toString());
        t.writeHomeFile(".codex/auth.json", fixture("codex/auth.json"));
        server.on("GET", "/backend-api/wham/usage", FakeHttpServer::Response::json(answer));
        CodexProvider provider(*t.env, none_);
        // Asks for the remote limits alone, without the logs behind them. An answer without bars
        // is therefore visible as such: a value with an empty list, not a missing value.
        const auto read = runTask(provider.fetchRemoteLimits(t.clock.now()));
        QVERIFY(read.has_value());
        QCOMPARE(read->plan.value_or(QString()), plan);
        QStringList gotIds;
        QList<double> gotPercents;
        for (const LimitBar& bar : read->bars) {
            gotIds << bar.id;
            gotPercents << bar.percent;
        }
        QCOMPARE(gotIds, ids);
        QCOMPARE(gotPercents, percents);
        // value(0) gives a default request if none arrived, so the header checks fail instead of
        // reading past the end of the list.
        const auto request = server.requests("/backend-api/wham/usage").value(0);
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok"));
        QCOMPARE(request.header("chatgpt-account-id"), QByteArray("acc-1"));
        QCOMPARE(request.header("accept"), QByteArray("application/json"));
    }

    void endpointResetTimes() {
        TestEnvironment t;
        FakeHttpServer server;
        t.defaults->setString("serviceAddress.chatgptWebsite", server.baseUrl().toString());
        // The token is usable on its own. The account id has the wrong type, which must not stop
        // the request from being sent.
        t.writeHomeFile(".codex/auth.json", R"({"tokens":{"access_token":"tok","account_id":7}})");
        server.on("GET", "/backend-api/wham/usage",
                  FakeHttpServer::Response::json(fixture("codex/wham-usage.json")));
        CodexProvider provider(*t.env, none_);
        const QDateTime now = t.clock.now();
        const QList<LimitBar> bars = runTask(provider.fetchRemoteLimits(now))->bars;
        // This reset is counted from the time passed to the fetch, so taking that time from the
        // test clock makes an exact comparison possible.
        QCOMPARE(bars.at(0).resetsAt, now.addSecs(3600));
        // The secondary window names both: its own time wins.
        QCOMPARE(bars.at(1).resetsAt, DateCoding::fromUnixSeconds(1772360129));
        // A numeric account id is not text: no account header.
        QVERIFY(server.requests().value(0).header("chatgpt-account-id").isEmpty());
    }

    // The last column is the number of calls that must reach the server: 1 where the login file
    // has a token, since a failed call is not repeated, and 0 where it has no usable one.
    void endpointFailuresFallBackToTheLogs_data() {
        QTest::addColumn<QByteArray>("auth");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("requests");
        QTest::newRow("401") << fixture("codex/auth.json") << 401 << QByteArray("{}") << 1;
        QTest::newRow("429") << fixture("codex/auth.json") << 429 << QByteArray("{}") << 1;
        QTest::newRow("junk answer")
            << fixture("codex/auth.json") << 200 << QByteArray("<html>") << 1;
        // Well-formed and with status 200, but without a window there is nothing to show, so it
        // leads to the logs just as an error status does.
        QTest::newRow("no windows")
            << fixture("codex/auth.json") << 200 << QByteArray(R"({"plan_type":"pro"})") << 1;
        QTest::newRow("empty token")
            << QByteArray(R"({"tokens":{"access_token":""}})") << 200 << QByteArray("{}") << 0;
        QTest::newRow("auth not json") << QByteArray("{tokens") << 200 << QByteArray("{}") << 0;
        QTest::newRow("tokens wrong type")
            << QByteArray(R"({"tokens":"t"})") << 200 << QByteArray("{}") << 0;
    }
    void endpointFailuresFallBackToTheLogs() {
        QFETCH(QByteArray, auth);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, requests);
        TestEnvironment t;
        FakeHttpServer server;
        t.defaults->setString("serviceAddress.chatgptWebsite", server.baseUrl().toString());
        t.writeHomeFile(".codex/auth.json", auth);
        // The 33 stands in this log only, so finding it shows that the bar came from the fallback.
        t.writeHomeFile(".codex/sessions/a.jsonl",
                        snapshotLine(R"({"primary":{"used_percent":33,"window_minutes":300}})"));
        server.on("GET", "/backend-api/wham/usage", FakeHttpServer::Response::json(body, status));
        CodexProvider provider(*t.env, none_);
        const LimitsResult result = runTask(provider.fetchLimits());
        QCOMPARE(result.bars.size(), 1);
        QCOMPARE(result.bars[0].percent, 33.0);
        QCOMPARE(server.requests().size(), requests);
        // The log names no plan, and a failed endpoint's plan is not the one these bars have.
        QVERIFY(!result.plan);
    }

    void downloadedReaderTakesPrecedence() {
        TestEnvironment t;
        FakeHttpServer server;
        t.defaults->setString("serviceAddress.chatgptWebsite", server.baseUrl().toString());
        t.writeHomeFile(".codex/auth.json", fixture("codex/auth.json"));
        // The answer offers two candidates, 61 under the path that the reader names and 5 where
        // the built-in mapping looks, so the percent in the result tells which of the two was
        // used.
        server.on(
            "GET", "/backend-api/wham/usage",
            FakeHttpServer::Response::json(
                R"({"plan_type":"pro","moved":{"used":61,"plan":"max"},"rate_limit":{"primary_window":{"used_percent":5}}})"));
        const auto reader = RemoteReader::decode(
            QJsonDocument::fromJson(
                R"({"enabled":true,"bars":[{"id":"primary","label":"Now","percent":"moved.used"}],"plan":"moved.plan"})")
                .object());
        QVERIFY(reader);
        DownloadedReaders downloaded;
        // The key has to be "codex", the name under which this provider looks for its reader.
        downloaded.replace({{"codex", *reader}});
        CodexProvider provider(*t.env, downloaded);
        const LimitsResult result = runTask(provider.fetchLimits());
        QCOMPARE(result.bars.size(), 1);
        QCOMPARE(result.bars[0].label, QString("Now"));
        QCOMPARE(result.bars[0].percent, 61.0);
        // Neither the reader's plan nor plan_type is reported on this path.
        QVERIFY(!result.plan);
    }

    // Where a login or a log should be, a FIFO or a device blocks a plain open or read for good;
    // the reader passes over it and still finds the limits in the real log.
    void filesThatAreNotFilesArePassedOver_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("linkTarget");  // empty: a FIFO
        QTest::newRow("auth file is a FIFO") << ".codex/auth.json" << QString();
        QTest::newRow("newest log is a FIFO") << ".codex/sessions/2026/12/16/z.jsonl" << QString();
        // /dev/zero has no end and no line feed, so a search for either would not return.
        QTest::newRow("newest log links to a device") << ".codex/sessions/2026/12/16/z.jsonl"
                                                      << "/dev/zero";
    }
    void filesThatAreNotFilesArePassedOver() {
        QFETCH(QString, name);
        QFETCH(QString, linkTarget);
        TestEnvironment t;
        const QDateTime now = t.clock.now();
        // This real log is dated an hour back, to rank behind the file that the rows call the
        // newest. No fake server is set up, so the 33 can come only from here.
        setModified(t.writeHomeFile(".codex/sessions/2026/12/15/a.jsonl",
                                    snapshotLine(R"({"primary":{"used_percent":33}})")),
                    now.addSecs(-3600));
        const QString path = t.home() + "/" + name;
        // Neither mkfifo() nor link() creates missing parent folders.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (linkTarget.isEmpty()) {
            // Mode 0600 lets the owner read and write, so it is not a permission error that makes
            // the reader pass over the FIFO.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QVERIFY(QFile::link(linkTarget, path));
        }
        CodexProvider provider(*t.env, none_);
        const QList<LimitBar> bars = runTask(provider.fetchLimits()).bars;
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars[0].percent, 33.0);
        // Token entries are collected from the session logs too, so this call must also return.
        // The real log holds no token counts, hence only the presence of a list is checked.
        QVERIFY(provider.entries(now.addDays(-1)).has_value());
    }

    void hangingEndpointGivesUpAfterFifteenSeconds() {
        TestEnvironment t;
        FakeHttpServer server;
        t.defaults->setString("serviceAddress.chatgptWebsite", server.baseUrl().toString());
        t.writeHomeFile(".codex/auth.json", fixture("codex/auth.json"));
        t.writeHomeFile(".codex/sessions/a.jsonl",
                        snapshotLine(R"({"secondary":{"used_percent":8}})"));
        server.on("GET", "/backend-api/wham/usage", FakeHttpServer::Response::never());
        CodexProvider provider(*t.env, none_);
        // Filled only when the fetch has ended, so an empty optional means that it is still
        // waiting.
        std::optional<LimitsResult> result;
        // Named, so the lambda outlives the coroutine that reads its captures.
        auto fetch = [&]() -> QCoro::Task<> {
            result = co_await provider.fetchLimits();
        };
        // Started but not waited for, so the test can move the clock while the request hangs. The
        // task is kept in a variable until the end of the test.
        auto task = fetch();
        // The clock may move only once the request has reached the server; before that the time
        // limit might not be running yet.
        QTRY_COMPARE(server.requests().size(), 1);
        // 14.9 seconds must not be enough to give up; the 0.2 added below makes 15.1 and passes
        // the limit of 15.
        t.clock.advance(14.9);
        QVERIFY(!result);
        t.clock.advance(0.2);
        // Moving the clock need not finish the coroutine at once. QTRY_VERIFY runs the event loop
        // while it polls, which lets the fetch give up and turn to the logs.
        QTRY_VERIFY(result.has_value());
        // The server sends nothing, so a secondary window can come only from the log. With an
        // empty list, value(0) gives a default bar and the comparison fails cleanly.
        QCOMPARE(result->bars.value(0).id, QString("secondary"));
    }
};

// Sockets, files and coroutines need an event loop but no window, so the guiless main with its
// QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestCodexReader)
#include "tst_codexreader.moc"
