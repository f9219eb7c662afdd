/*
 * Tests how outcomes of tool checks are sorted into failure kinds, counted per day, and sent to a
 * cloud database as daily reports or as a user's own message. Cases that send run against a fake
 * service held by the test's world, then read the stored settings, the records held by the
 * service, or the requests it received. Time comes from a clock the tests move by hand, so day
 * changes and the upload interval are exact. Settings and clock are shared between the world and
 * the object under test, so a case changes them first and calls afterwards.
 */
#include "CloudWorld.h"
#include "TestRun.h"
#include "platform/BuildSettings.h"
#include "platform/RestCloudDatabase.h"
#include "services/DailyDiagnostics.h"

#include <QTemporaryDir>
#include <QtTest>

using Kind = Diagnostics::FailureKind;
using Scope = CloudDatabase::Scope;

namespace {

// Fixed values, so the report checks don't depend on the machine that runs the tests.
const ReportFields kFields{"1.2", "45", "Debian GNU/Linux 12 (bookworm)", "ThinkPad X1"};

// Diagnostics that may share, over a fake cloud service with the user signed in.
struct World : CloudWorld {
    // The base class is constructed before this member, so the settings, clock and database it is
    // given already exist.
    DailyDiagnostics diagnostics{*env.defaults, env.clock, &database, kFields};

    // Uploads are held back until this flag is set, as the "welcome not seen" row shows, so every
    // world starts with it on.
    World() { env.defaults->setBoolean("onboardingDone", true); }
    // Counts save requests, not stored records: two uploads on one day give 2 here but leave one
    // record.
    int saves() const { return static_cast<int>(service.requests("records/modify").size()); }
    // Rebuilds the sent records from the request bodies, in the order the service lists them, so
    // index 0 is the first upload.
    QList<CloudRecord> reports() const {
        QList<CloudRecord> found;
        for (const auto& request : service.requests("records/modify")) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            // Only the first operation of a request is decoded; a second record in the same
            // request would not show up here.
            found.append(RestCloudDatabase::decodeRecord(
                body["operations"][0].toObject()["record"].toObject()));
        }
        return found;
    }
};

}  // namespace

// Qt Test runs each private slot as a test and calls the slot with the same name plus _data first
// to fill its table. Each test function builds its own world, so no counters or records carry over
// between rows.
class TestDailyDiagnostics : public QObject {
    Q_OBJECT

private slots:
    void errorKindByWords_data() {
        QTest::addColumn<QString>("text");  // "<absent>" for no text
        QTest::addColumn<bool>("login");
        QTest::addColumn<Kind>("kind");
        // The text alone would be a timeout; the login flag is decided before the words are looked
        // at.
        QTest::newRow("login wins over words") << "Request timed out" << true << Kind::login;
        QTest::newRow("time-out result")
            << "Took too long — trying again soon" << false << Kind::timeout;
        // Capitals must match as well, so the comparison ignores case.
        QTest::newRow("offline") << "You appear to be OFFLINE" << false << Kind::timeout;
        QTest::newRow("connection") << "The network connection was lost" << false << Kind::timeout;
        // Holds words of both kinds: "Timed out" means timeout and "wait" means rate. The timeout
        // words must be tried first.
        QTest::newRow("timeout before rate")
            << "Timed out, wait a minute" << false << Kind::timeout;
        QTest::newRow("429") << "HTTP 429" << false << Kind::rate;
        // "Moderated" contains "rate", so words are found anywhere in the text and not only as
        // whole words.
        QTest::newRow("inside a word") << "Moderated" << false << Kind::rate;
        QTest::newRow("wait") << "Please wait" << false << Kind::rate;
        QTest::newRow("human check") << "Verify you are human" << false << Kind::check;
        QTest::newRow("captcha") << "CAPTCHA required" << false << Kind::check;
        QTest::newRow("not open") << "Cursor is not open" << false << Kind::check;
        QTest::newRow("isn't running") << "Antigravity isn't running" << false << Kind::check;
        // Differs from the row above only in the apostrophe. The curly one doesn't match, so the
        // text falls through to the kind for anything unrecognised.
        QTest::newRow("typographic apostrophe")
            << "Antigravity isn’t running" << false << Kind::changed;
        QTest::newRow("anything else") << "Unexpected response" << false << Kind::changed;
        QTest::newRow("no text") << "<absent>" << false << Kind::changed;
    }
    void errorKindByWords() {
        QFETCH(QString, text);
        QFETCH(bool, login);
        QFETCH(Kind, kind);
        // The marker becomes an empty optional, which keeps "no text" apart from an empty string.
        const std::optional<QString> error =
            text == QStringLiteral("<absent>") ? std::nullopt : std::optional<QString>(text);
        QCOMPARE(Diagnostics::errorKind(error, login), kind);
    }

    void countsTheDayPerToolAndStartsAgainNextDay() {
        TestEnvironment world;
        // Thirty seconds before midnight UTC, so the 60-second step below lands on 00:00:30 the
        // next day.
        world.clock.setNow(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 30), Qt::UTC));
        DailyDiagnostics diagnostics(*world.defaults, world.clock);
        diagnostics.record("claude", std::nullopt);
        diagnostics.record("claude", std::nullopt);
        diagnostics.record("codex", Kind::rate);
        // A second failure of another kind: the count goes up to 2, while only the latest kind is
        // kept, so "timeout" replaces "rate".
        diagnostics.record("codex", Kind::timeout);

        Defaults& d = *world.defaults;
        QCOMPARE(d.string("diagDay"), QStringLiteral("2026-12-16"));
        // Only outcomes that happened have an entry; there is no "codexOk" with a zero.
        QCOMPARE(diagnostics.todayCounts(),
                 (QMap<QString, qint64>{{"claudeOk", 2}, {"codexFail", 2}}));
        QCOMPARE(d.stringMap("diagErrors"), (QMap<QString, QString>{{"codex", "timeout"}}));

        world.clock.advance(60);
        diagnostics.record("grok", Kind::login);
        QCOMPARE(d.string("diagDay"), QStringLiteral("2026-12-17"));
        // The first record of the new day drops the claude and codex counts as well as the old
        // error kinds.
        QCOMPARE(diagnostics.todayCounts(), (QMap<QString, qint64>{{"grokFail", 1}}));
        QCOMPARE(d.stringMap("diagErrors"), (QMap<QString, QString>{{"grok", "login"}}));
    }

    void unreadableCountersStartFromNothing() {
        TestEnvironment world;
        // The stored day must be today, otherwise the counters would be dropped as yesterday's and
        // the bad value would never matter.
        world.defaults->setString("diagDay", world.clock.now().date().toString(Qt::ISODate));
        // Text where a number belongs. It counts as nothing, so one success gives 1.
        world.defaults->setRaw("diagCounts", QJsonObject{{"claudeOk", "many"}});
        DailyDiagnostics diagnostics(*world.defaults, world.clock);
        diagnostics.record("claude", std::nullopt);
        QCOMPARE(diagnostics.todayCounts(), (QMap<QString, qint64>{{"claudeOk", 1}}));
    }

    void uploadsAtMostEveryThreeHours() {
        World world;
        runTask(world.diagnostics.uploadIfDue({}));
        QCOMPARE(world.saves(), 1);
        QCOMPARE(world.env.defaults->date("diagLastUpload"), world.env.clock.now());
        // Exactly 10800 seconds after the upload is still too early; the further second below
        // makes it 10801 and the upload goes out.
        world.env.clock.advance(10800);
        runTask(world.diagnostics.uploadIfDue({}));
        QCOMPARE(world.saves(), 1);
        world.env.clock.advance(1);
        runTask(world.diagnostics.uploadIfDue({}));
        QCOMPARE(world.saves(), 2);
    }

    // Counting goes on in every case; the upload only when allowed and possible.
    void uploadOnlyWhenAllowed_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("requests");
        // In the first two rows the text is itself the settings key that gets switched off; the
        // others name a case handled in the test.
        QTest::newRow("sharing off") << "shareDiagnostics" << 0;
        QTest::newRow("welcome not seen") << "onboardingDone" << 0;
        QTest::newRow("not configured") << "address" << 0;
        QTest::newRow("no account token") << "token" << 0;
        // The one request is the refused one: after an error nothing more is sent in that call.
        QTest::newRow("service refuses") << "refuse" << 1;
    }
    void uploadOnlyWhenAllowed() {
        QFETCH(QString, change);
        QFETCH(int, requests);
        World world;
        Defaults& d = *world.env.defaults;
        if (change == "address") {
            d.remove(RestCloudDatabase::kAddressKey);
        } else if (change == "token") {
            world.secrets.items.clear();
        } else if (change == "refuse") {
            // Every route answers 500, so the upload fails at whichever request comes first.
            world.service.answerAll = FakeHttpServer::Response::json("{}", 500);
        } else {
            d.setBoolean(change, false);
        }
        world.diagnostics.record("claude", std::nullopt);
        runTask(world.diagnostics.uploadIfDue({"claude"}));
        // Counts all requests to the server and not just saves, so 0 means the service was not
        // contacted at all.
        QCOMPARE(world.service.server.requests().size(), requests);
        // The upload time is stored only after a success; a refused or withheld upload must not
        // start the three-hour wait.
        QVERIFY(!d.contains("diagLastUpload"));
        QCOMPARE(world.diagnostics.todayCounts(), (QMap<QString, qint64>{{"claudeOk", 1}}));
        QVERIFY(!d.contains("diagDeviceID") && !d.contains("deviceID"));
    }

    void reportCarriesTheDayCounts() {
        World world;
        for (int i = 0; i < 3; ++i) {
            world.diagnostics.record("claude", std::nullopt);
        }
        world.diagnostics.record("claude", Kind::timeout);
        // The list is out of order and holds "zed", which the report leaves out; the rest is
        // sorted, giving "claude,cursor".
        runTask(world.diagnostics.uploadIfDue({"cursor", "zed", "claude"}));
        // value(0) gives an empty record when nothing was sent, so the checks fail normally where
        // an index would run past the end.
        const CloudRecord report = world.reports().value(0);
        QCOMPARE(report.type, QStringLiteral("Report"));
        // The total catches a field that is added or dropped without being named in the checks
        // below.
        QCOMPARE(report.fields.size(), 23);
        QCOMPARE(report.text("day"), QStringLiteral("2026-12-16"));
        QCOMPARE(report.text("tools"), QStringLiteral("claude,cursor"));
        QCOMPARE(report.integer("claudeOk"), 3);
        QCOMPARE(report.integer("claudeFail"), 1);
        QCOMPARE(report.text("claudeErr"), QStringLiteral("timeout"));
        // A tool with nothing recorded today reads as zero counts and an empty error.
        QCOMPARE(report.integer("grokOk"), 0);
        QCOMPARE(report.integer("grokFail"), 0);
        QCOMPARE(report.text("grokErr"), QString());
        QCOMPARE(report.integer("widgets"), 0);
        QCOMPARE(report.integer("macSync"), 1);
        QCOMPARE(report.text("appVersion"), kFields.appVersion);
        QCOMPARE(report.text("build"), kFields.build);
        QCOMPARE(report.text("os"), kFields.os);
        QCOMPARE(report.text("device"), kFields.device);

        world.env.clock.advance(10801);
        runTask(world.diagnostics.uploadIfDue({}));
        // The tools come from the current call, so an empty list gives empty text even though the
        // earlier report named two.
        QCOMPARE(world.reports().value(1).text("tools"), QString());
    }

    // A day's uploads overwrite one record; the next day's name shares nothing with it.
    void daysCannotBeLinked() {
        World world;
        world.env.clock.setNow(QDateTime(QDate(2026, 12, 16), QTime(8, 0), Qt::UTC));
        runTask(world.diagnostics.uploadIfDue({}));
        // 08:00 becomes 12:00: past the three-hour limit but still the same day.
        world.env.clock.advance(4 * 3600);
        runTask(world.diagnostics.uploadIfDue({}));
        QCOMPARE(world.service.recordCount(Scope::publicData), 1);
        // 12:00 plus 14 hours is 02:00 on the 17th, so this upload belongs to a new day.
        world.env.clock.advance(14 * 3600);
        runTask(world.diagnostics.uploadIfDue({}));
        QCOMPARE(world.service.recordCount(Scope::publicData), 2);

        const QList<CloudRecord> reports = world.reports();
        QCOMPARE(reports.size(), 3);
        QCOMPARE(reports[0].name, reports[1].name);
        QVERIFY(reports[0].name.endsWith("-2026-12-16"));
        QVERIFY(reports[2].name.endsWith("-2026-12-17"));
        // The suffix is a hyphen and a ten-character date, 11 in all; cutting it off leaves the
        // random identifier.
        const QString firstID = reports[0].name.chopped(11);
        const QString secondID = reports[2].name.chopped(11);
        // fromString returns a null identifier for text that isn't one, so this also checks the
        // format.
        QVERIFY(!QUuid::fromString(firstID).isNull());
        QVERIFY(!QUuid::fromString(secondID).isNull());
        QVERIFY(firstID != secondID);
        QCOMPARE(reports[2].text("day"), QStringLiteral("2026-12-17"));
    }

    void sendCutsByCharacters_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("sentMessage");
        QTest::addColumn<QString>("sentContact");
        const QString thumbs = QStringLiteral("👍🏽");  // one character, four UTF-16 units
        const QString accent = QStringLiteral("e\u0301");   // one character, two code points
        // Over both limits: 2500 is cut to 2000 for the message and 250 to 200 for the contact.
        QTest::newRow("plain") << QString(2500, 'm') << QString(250, 'c') << QString(2000, 'm')
                               << QString(200, 'c');
        // One character over each limit. The message keeps 2000 emoji, which are 8000 UTF-16
        // units; a cut at 2000 units would keep only 500.
        QTest::newRow("emoji") << thumbs.repeated(2001) << accent.repeated(201)
                               << thumbs.repeated(2000) << accent.repeated(200);
        QTest::newRow("short") << "It broke" << QString() << "It broke" << QString();
    }
    void sendCutsByCharacters() {
        QFETCH(QString, message);
        QFETCH(QString, contact);
        QFETCH(QString, sentMessage);
        QFETCH(QString, sentContact);
        World world;
        QCOMPARE(runTask(world.diagnostics.send("app", message, contact)), std::nullopt);
        const CloudRecord issue = world.reports().value(0);
        QCOMPARE(issue.type, QStringLiteral("Issue"));
        // Equal to its own upper-case form, so the name has no lower-case letters.
        QCOMPARE(issue.name, issue.name.toUpper());
        QVERIFY(!QUuid::fromString(issue.name).isNull());
        QCOMPARE(issue.text("tool"), QStringLiteral("app"));
        QCOMPARE(issue.text("message"), sentMessage);
        QCOMPARE(issue.text("contact"), sentContact);
        QCOMPARE(issue.text("device"), kFields.device);
    }

    void sendFailures_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<DailyDiagnostics::SendError>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("no account") << "token" << DailyDiagnostics::SendError::noICloud
                                    << "Set up the cloud database and store your account token "
                                       "to send a report.";
        // An empty text skips the wording check, since the row above already covers this error's
        // message.
        QTest::newRow("not configured") << "address" << DailyDiagnostics::SendError::noICloud << "";
        QTest::newRow("save refused") << "refuse" << DailyDiagnostics::SendError::failed
                                      << "Couldn't send right now. Check your connection and "
                                         "try again.";
    }
    void sendFailures() {
        QFETCH(QString, change);
        QFETCH(DailyDiagnostics::SendError, error);
        QFETCH(QString, text);
        World world;
        if (change == "token") {
            world.secrets.items.clear();
        } else if (change == "address") {
            world.env.defaults->remove(RestCloudDatabase::kAddressKey);
        } else {
            // Only the save route is replaced, so other requests still get their usual answers and
            // the failure comes from the save itself.
            world.service.server.on("POST",
                                    "/database/1/iCloud.com.dalvorne.quorbit/production/public/"
                                    "records/modify",
                                    FakeHttpServer::Response::json("{}", 503));
        }
        QCOMPARE(runTask(world.diagnostics.send("codex", "message", "")), error);
        if (!text.isEmpty()) {
            QCOMPARE(DailyDiagnostics::describe(error), text);
        }
        QCOMPARE(world.service.recordCount(Scope::publicData), 0);
        // A refused save did reach the service, so the request count is checked only where nothing
        // may be sent.
        if (change != "refuse") {
            QCOMPARE(world.saves(), 0);
        }
    }

    // Every report names the build the updater compares, never "?".
    void reportsCarryTheBuild() {
        const ReportFields fields = ReportFields::current();
        QCOMPARE(fields.build, QString::number(BuildSettings::buildNumber));
        QCOMPARE(fields.appVersion, QString::fromUtf8(BuildSettings::version));
        QVERIFY(!fields.device.isEmpty());
    }

    // The device is the firmware's model name; without one it is "Linux", never another
    // system's word.
    void deviceName_data() {
        QTest::addColumn<QByteArray>("contents");  // "<absent>": no file
        QTest::addColumn<QString>("device");
        // The file's trailing newline must not end up in the name.
        QTest::newRow("model") << QByteArray("ThinkPad X1 Carbon Gen 11\n")
                               << QStringLiteral("ThinkPad X1 Carbon Gen 11");
        // Nothing is left after trimming, so it is treated like an empty file.
        QTest::newRow("blank") << QByteArray(" \n") << QStringLiteral("Linux");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Linux");
        QTest::newRow("no file") << QByteArray("<absent>") << QStringLiteral("Linux");
    }
    void deviceName() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, device);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("product_name"));
        // The marker row creates no file, while the empty row creates one of zero bytes.
        if (contents != "<absent>") {
            // The file object ends with this block, which writes out and closes the file before it
            // is read below.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        QCOMPARE(ReportFields::deviceName(path), device);
    }
};

// Runs with a core application only, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDailyDiagnostics)
#include "tst_dailydiagnostics.moc"
