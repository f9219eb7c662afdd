/*
 * Checks that settings exported to a property-list file can be imported again, and that a bad file
 * or an interrupted import leaves the earlier settings whole. The path under test is exportFile,
 * which turns a Defaults store into bytes, then read, which judges those bytes and returns an
 * Import with an outcome and changes, then apply, which writes the changes to a store. Tables of
 * single values pin down what read takes and refuses, key by key. The last tests use real files, a
 * full disk and a killed process to check that apply is all or nothing.
 */
#include "Fixtures.h"
#include "FullFolder.h"
#include "platform/Defaults.h"
#include "platform/PropertyList.h"
#include "services/SettingsBackup.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <limits>

namespace {

using Outcome = SettingsBackup::Import::Outcome;

// A file with `app` and the given entries, each written as raw property-list XML.
QByteArray settingsFile(const QString& app, const QMap<QString, QString>& entries = {}) {
    // The values go in unescaped, so a caller must pass well-formed XML with its own type tags.
    // That is what lets the tables give a key the wrong type.
    QString body = QStringLiteral("<key>app</key><string>%1</string>").arg(app);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // Both arguments go in with one call, so a percent sign in a value such as "% only" is not
        // taken for a placeholder.
        body += QStringLiteral("<key>%1</key>%2").arg(it.key(), it.value());
    }
    return QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>%1</dict></plist>")
        .arg(body)
        .toUtf8();
}

// Everything a user might have set, as the store and the pages write it.
void fillDefaults(Defaults& defaults) {
    defaults.setString("menuBarStyle", "Rings + %");
    defaults.setStringList("hiddenTools", {"grok"});
    defaults.setStringMap("toolMetrics", {{"codex", "Weekly"}});
    defaults.setStringList("toolOrder", {"codex", "claude"});
    defaults.setStringMap("toolSources", {{"cursor", "Website"}});
    defaults.setString("claudeSource", "Claude Code");
    defaults.setInteger("refreshSpeed", 300);
    defaults.setStringList("pausedTools", {"cursor"});
    defaults.setBoolean("keepAntigravityRunning", true);
    defaults.setBoolean("alertAt80", true);
    // Some switches are stored as false on purpose, since a stored false must travel and is not
    // the same as a key that is absent.
    defaults.setBoolean("alertAt90", false);
    defaults.setBoolean("alertOnReset", true);
    defaults.setBoolean("alertSound", false);
    defaults.setNumber("alertWarnLevel", 70);
    // The fraction makes the export write a real, and 85.5 stays above the default warning level
    // of 80 for the tests that remove the warning level.
    defaults.setNumber("alertCriticalLevel", 85.5);
    defaults.setInteger("hotKeyCode", 40);
    // This is 0x1000 + 0x200. The second bit is shift, which is refused when it stands alone.
    defaults.setInteger("hotKeyMods", 0x1200);
    defaults.setBoolean("hotKeyDisabled", false);
}

// A file that can't be opened gives empty bytes, the same as an empty file.
QByteArray fileContents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes a snapshot for comparing whole stores. Absent keys are skipped, so a removed key shows up
// as a difference just as a changed value does. alertResetSoon is added because it is not carried,
// and an import must leave it alone.
QJsonObject everything(const Defaults& defaults) {
    QJsonObject object;
    for (const QString& key : SettingsBackup::keys() + QStringList{"alertResetSoon"}) {
        if (const auto value = defaults.raw(key)) {
            object.insert(key, *value);
        }
    }
    return object;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. A failed check returns from the slot at once, so the
// steps after it don't run.
class TestSettingsBackup : public QObject {
    Q_OBJECT

private slots:
    // Every carried key comes back as it was; a key absent from the file is removed; the keys
    // that are not carried stay.
    void roundTripCarriesEveryKeyAndRemovesMissingOnes() {
        Defaults source;
        fillDefaults(source);
        // The keys that are not carried get different values in source and target, so a leak in
        // either direction would be seen.
        source.setBoolean("alertResetSoon", false);
        source.setString("appAppearance", "Dark");
        const auto file = SettingsBackup::exportFile(source);
        QVERIFY(file);
        QVERIFY(file->contains("<string>Meterwick</string>"));
        const QString xml = QString::fromUtf8(*file);
        // The tags are checked as well as the numbers: a whole number must be written as an
        // integer and 85.5 as a real. The pattern allows any white space between key and value.
        QVERIFY(xml.contains(QRegularExpression("<key>version</key>\\s*<integer>1</integer>")));
        QVERIFY(xml.contains(QRegularExpression("<key>refreshSpeed</key>\\s*<integer>300<")));
        QVERIFY(xml.contains(QRegularExpression("<key>alertCriticalLevel</key>\\s*<real>85.5<")));
        QVERIFY(!file->contains("alertResetSoon"));
        QVERIFY(!file->contains("appAppearance"));

        Defaults target;
        target.setBoolean("alertResetSoon", true);
        target.setString("appAppearance", "Light");
        // An older value that the import has to replace with 70.
        target.setNumber("alertWarnLevel", 60);
        const SettingsBackup::Import import = SettingsBackup::read(*file);
        QCOMPARE(import.outcome, Outcome::accepted);
        SettingsBackup::apply(target, import);
        QCOMPARE(everything(target).value("hotKeyMods"), everything(source).value("hotKeyMods"));
        // The target must equal the source except for alertResetSoon, which keeps the target's own
        // true.
        QJsonObject expected = everything(source);
        expected.insert("alertResetSoon", true);
        QCOMPARE(everything(target), expected);
        QCOMPARE(target.string("appAppearance"), QStringLiteral("Light"));

        // A file from a computer where the warning level was never changed.
        source.remove("alertWarnLevel");
        SettingsBackup::apply(target, SettingsBackup::read(*SettingsBackup::exportFile(source)));
        QVERIFY(!target.contains("alertWarnLevel"));
    }

    // A damaged or hand-edited setting is left out of the export instead of making the whole
    // file one the import refuses; the other settings still travel. The alert levels are
    // judged as a pair, a level the file leaves out counting as its default.
    void exportLeavesOutWhatTheImportRefuses_data() {
        QTest::addColumn<QJsonObject>("stored");  // null: not set
        QTest::addColumn<QStringList>("leftOut");
        // When the two levels don't fit together, neither is exported, as the fault can't be put
        // on one of them.
        const QStringList levels{"alertWarnLevel", "alertCriticalLevel"};
        // A number between two accepted speeds, 60 and 300, is neither rounded nor carried.
        QTest::newRow("refresh of 150 s")
            << QJsonObject{{"refreshSpeed", 150}} << QStringList{"refreshSpeed"};
        QTest::newRow("unknown style")
            << QJsonObject{{"menuBarStyle", "Sparkles"}} << QStringList{"menuBarStyle"};
        QTest::newRow("shortcut without a modifier")
            << QJsonObject{{"hotKeyMods", 0x200}} << QStringList{"hotKeyMods"};
        // The critical level is the 85.5 from fillDefaults, so 90 is too high and both go.
        QTest::newRow("warning level above the critical one")
            << QJsonObject{{"alertWarnLevel", 90}} << levels;
        // 80 against the default warning of 80: equal is not enough, the warning has to be lower.
        QTest::newRow("critical alone, at the default warning")
            << QJsonObject{{"alertWarnLevel", QJsonValue::Null}, {"alertCriticalLevel", 80}}
            << levels;
        QTest::newRow("warning alone, at the default critical")
            << QJsonObject{{"alertWarnLevel", 90}, {"alertCriticalLevel", QJsonValue::Null}}
            << levels;
        // 20 is below the lowest warning level of 30 and is dropped first. The default of 80 then
        // takes its place, and the critical level of 67 lies below that, so it has to go too.
        QTest::newRow("warning out of range, critical below the default warning")
            << QJsonObject{{"alertWarnLevel", 20}, {"alertCriticalLevel", 67}} << levels;
        // 85 is above the default warning of 80 and travels. The warning level is listed because
        // it was never set, not because it was refused.
        QTest::newRow("critical alone, above the default warning")
            << QJsonObject{{"alertWarnLevel", QJsonValue::Null}, {"alertCriticalLevel", 85}}
            << QStringList{"alertWarnLevel"};
    }
    void exportLeavesOutWhatTheImportRefuses() {
        QFETCH(QJsonObject, stored);
        QFETCH(QStringList, leftOut);
        Defaults source;
        fillDefaults(source);
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (it->isNull()) {
                source.remove(it.key());
            } else {
                // Written raw, so that values of any kind can be stored just as a damaged file
                // would hold them.
                source.setRaw(it.key(), *it);
            }
        }
        const SettingsBackup::Import import =
            SettingsBackup::read(*SettingsBackup::exportFile(source));
        QCOMPARE(import.outcome, Outcome::accepted);
        // Goes through all carried keys, not just those of the row, so it also proves that nothing
        // else was lost. A key missing from changes reads as an empty optional, the same as a key
        // marked for removal.
        for (const QString& name : SettingsBackup::keys()) {
            QCOMPARE(import.changes.value(name).has_value(), !leftOut.contains(name));
        }
    }

    // A file written by our sibling on the other platform: its document type, its name, its
    // integers and reals; unknown and repeated tool ids are left out.
    void acceptsTheSiblingsFile() {
        const SettingsBackup::Import import =
            SettingsBackup::read(fixture("settings/sibling.meterwick-settings"));
        QCOMPARE(import.outcome, Outcome::accepted);
        Defaults target;
        SettingsBackup::apply(target, import);
        // The fraction must survive, so this level can't be read as an integer.
        QCOMPARE(target.number("alertWarnLevel"), 82.7);
        QCOMPARE(target.stringList("hiddenTools"), QStringList{"grok"});
        QCOMPARE(target.integer("hotKeyMods"), 0x1200);
        QCOMPARE(target.integer("refreshSpeed"), 900);
        QCOMPARE(target.stringMap("toolMetrics"), (QMap<QString, QString>{{"codex", "Weekly"}}));
        // A key that the import brings no value for must not be created in an empty store.
        QVERIFY(!target.contains("menuBarStyle"));
    }

    // Whatever is wrong with a file, nothing changes and the user is told so; a value that
    // cannot be used is named under the alert.
    void refusalsChangeNothing_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        const QString notOurs = "That file isn't a Meterwick settings file.";
        // Builds the two-line text for a file that is readable but holds a bad value: the general
        // message, then the key at fault.
        const auto unusable = [notOurs](const QString& key) {
            return notOurs + QStringLiteral("\nMeterwick can't use its value of %1.").arg(key);
        };
        // A file with this one key. If it is an alert level, the other level counts as its
        // default.
        const auto one = [](const QString& key, const QString& value) {
            return settingsFile("Meterwick", {{key, value}});
        };
        // From here to the date row the file is refused as a whole, so no key is named.
        QTest::newRow("json") << QByteArray(R"({"app":"Meterwick"})") << notOurs;
        QTest::newRow("text") << QByteArray("app = Meterwick\n") << notOurs;
        QTest::newRow("binary property list")
            << QByteArray("bplist00\xd1\x01\x02SappYMeterwick\x08\x0b\x0f\x00", 26) << notOurs;
        QTest::newRow("empty") << QByteArray() << notOurs;
        QTest::newRow("root is an array")
            << QByteArray(
                   "<plist version=\"1.0\"><array><string>Meterwick</string></array></plist>")
            << notOurs;
        QTest::newRow("app missing") << QByteArray(
                                            "<plist><dict><key>refreshSpeed</key>"
                                            "<integer>60</integer></dict></plist>")
                                     << notOurs;
        QTest::newRow("app is a number")
            << QByteArray("<plist><dict><key>app</key><integer>1</integer></dict></plist>")
            << notOurs;
        QTest::newRow("another app") << settingsFile("Otherwick") << notOurs;
        // The padding alone is 1,100,000 bytes, more than the 1,048,576 of 1 MiB. Its key and type
        // are harmless, which leaves the size as the reason.
        QTest::newRow("over 1 MiB")
            << settingsFile("Meterwick",
                            {{"pad", "<string>" + QString(1100000, 'x') + "</string>"}})
            << notOurs;
        // Expanded, the entity would give the right app name, so a reader that followed entities
        // would accept this file.
        QTest::newRow("entity declared")
            << QByteArray(
                   "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"Meterwick\">]>"
                   "<plist><dict><key>app</key><string>&a;</string></dict></plist>")
            << notOurs;
        // The app name is plain text here, and the entities would expand to 3 × 4 × 10 = 120
        // characters of style. The message names no key, so the refusal comes before the style is
        // looked at.
        QTest::newRow("entities nested")
            << QByteArray(
                   "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                   "<plist><dict><key>app</key><string>Meterwick</string>"
                   "<key>menuBarStyle</key><string>&b;&b;&b;</string></dict></plist>")
            << notOurs;
        QTest::newRow("undeclared entity")
            << QByteArray("<plist><dict><key>app</key><string>&x;</string></dict></plist>")
            << notOurs;
        // The key is a known one, yet it isn't named: a type that no setting uses makes the whole
        // file unreadable.
        QTest::newRow("date value")
            << one("menuBarStyle", "<date>2024-01-01T00:00:00Z</date>") << notOurs;

        // From here on the file itself is well formed and the app name is right, so the message
        // must name the key whose value failed.
        QTest::newRow("style unknown")
            << one("menuBarStyle", "<string>Rings</string>") << unusable("menuBarStyle");
        QTest::newRow("hidden not a list")
            << one("hiddenTools", "<string>grok</string>") << unusable("hiddenTools");
        // An entry of the wrong type refuses the list, whereas a text that is no known tool id is
        // merely dropped from it.
        QTest::newRow("order holds a number")
            << one("toolOrder", "<array><string>claude</string><integer>2</integer></array>")
            << unusable("toolOrder");
        // Names must match exactly: "week" is not taken for "Weekly".
        QTest::newRow("metric unknown")
            << one("toolMetrics", "<dict><key>codex</key><string>week</string></dict>")
            << unusable("toolMetrics");
        QTest::newRow("source unknown")
            << one("toolSources", "<dict><key>grok</key><string>Local</string></dict>")
            << unusable("toolSources");
        QTest::newRow("claude source unknown")
            << one("claudeSource", "<string>Cloud</string>") << unusable("claudeSource");
        QTest::newRow("refresh of 1")
            << one("refreshSpeed", "<integer>1</integer>") << unusable("refreshSpeed");
        // Types are not converted: a number in a string is refused although 60 itself is a usable
        // speed.
        QTest::newRow("refresh as text")
            << one("refreshSpeed", "<string>60</string>") << unusable("refreshSpeed");
        QTest::newRow("paused not a list")
            << one("pausedTools", "<true/>") << unusable("pausedTools");
        QTest::newRow("keep running as text")
            << one("keepAntigravityRunning", "<string>yes</string>")
            << unusable("keepAntigravityRunning");
        // A switch has to be a true or false element; 1 and 0 don't count.
        QTest::newRow("switch as number")
            << one("alertAt80", "<integer>1</integer>") << unusable("alertAt80");
        QTest::newRow("switch as text")
            << one("alertAt90", "<string>true</string>") << unusable("alertAt90");
        QTest::newRow("reset switch as number")
            << one("alertOnReset", "<real>0</real>") << unusable("alertOnReset");
        QTest::newRow("sound as list") << one("alertSound", "<array/>") << unusable("alertSound");
        // NaN gives false in every comparison with a limit, so a check that merely looks for
        // values below or above the range would let it pass.
        QTest::newRow("warning NaN")
            << one("alertWarnLevel", "<real>nan</real>") << unusable("alertWarnLevel");
        // Just under the lowest level; 30 itself is accepted in the table further down.
        QTest::newRow("warning below 30")
            << one("alertWarnLevel", "<real>29.5</real>") << unusable("alertWarnLevel");
        QTest::newRow("critical infinite")
            << one("alertCriticalLevel", "<real>inf</real>") << unusable("alertCriticalLevel");
        // The highest usable level is 99.
        QTest::newRow("critical 100") << one("alertCriticalLevel", "<integer>100</integer>")
                                      << unusable("alertCriticalLevel");
        // Equal levels are refused. With both in the file, the warning level is the one named.
        QTest::newRow("warning not below critical")
            << settingsFile("Meterwick", {{"alertWarnLevel", "<real>90</real>"},
                                          {"alertCriticalLevel", "<real>90</real>"}})
            << unusable("alertWarnLevel");
        QTest::newRow("key code not in the table")
            << one("hotKeyCode", "<integer>10</integer>") << unusable("hotKeyCode");
        QTest::newRow("key code negative")
            << one("hotKeyCode", "<integer>-1</integer>") << unusable("hotKeyCode");
        QTest::newRow("bare key") << one("hotKeyMods", "<integer>0</integer>")
                                  << unusable("hotKeyMods");
        // 512 is 0x200, the shift bit. It is a known modifier but not enough for a shortcut.
        QTest::newRow("shift alone")
            << one("hotKeyMods", "<integer>512</integer>") << unusable("hotKeyMods");
        // 2305 is the accepted 2304 plus 1. The stray bit makes the value unusable; it is not
        // masked away.
        QTest::newRow("unknown modifier bit")
            << one("hotKeyMods", "<integer>2305</integer>") << unusable("hotKeyMods");
        QTest::newRow("disabled as number")
            << one("hotKeyDisabled", "<integer>1</integer>") << unusable("hotKeyDisabled");
        // Across keys: a level the file leaves out falls back to its default (80 and 90).
        QTest::newRow("warning above the default critical")
            << one("alertWarnLevel", "<real>95</real>") << unusable("alertWarnLevel");
        // 70 is a usable level by itself but lies below the default warning of 80. The critical
        // level is named because the file holds no warning level.
        QTest::newRow("critical below the default warning")
            << one("alertCriticalLevel", "<integer>70</integer>") << unusable("alertCriticalLevel");
        // 85 and 60 are each in range; they fail as a pair, and again the warning level is named.
        QTest::newRow("warning above critical")
            << settingsFile("Meterwick", {{"alertWarnLevel", "<real>85</real>"},
                                          {"alertCriticalLevel", "<real>60</real>"}})
            << unusable("alertWarnLevel");
        QTest::newRow("shortcut without a modifier")
            << settingsFile("Meterwick", {{"hotKeyCode", "<integer>32</integer>"},
                                          {"hotKeyMods", "<integer>0</integer>"}})
            << unusable("hotKeyMods");
        // In a map an unknown tool refuses the value, unlike in a list, where it is dropped. This
        // keeps text from the file from being stored as a tool id.
        QTest::newRow("metric for a path, not a tool")
            << one("toolMetrics", "<dict><key>../../evil</key><string>Weekly</string></dict>")
            << unusable("toolMetrics");
        QTest::newRow("source for an unknown tool")
            << one("toolSources", "<dict><key>gemini2</key><string>Website</string></dict>")
            << unusable("toolSources");
    }
    void refusalsChangeNothing() {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The store is given a file, so that the test can compare what is on disk as well as what
        // is in memory.
        Defaults defaults(dir.filePath("suite.json"));
        fillDefaults(defaults);
        const QJsonObject before = everything(defaults);
        const QByteArray fileBefore = [&] {
            QFile f(defaults.filePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        const SettingsBackup::Import import = SettingsBackup::read(file);
        // Any refusal will do here; which one it was shows in the message.
        QVERIFY(import.outcome != Outcome::accepted);
        const QString detail = SettingsBackup::refusalDetail(import);
        // The detail is empty when no key is at fault, and the line break is then left out to
        // match the one-line messages of the table.
        QCOMPARE(SettingsBackup::refusal(import) +
                     (detail.isEmpty() ? QString() : QLatin1Char('\n') + detail),
                 message);
        // Called with a refused import on purpose: apply itself must do nothing with it, even if a
        // caller forgets to look at the outcome.
        SettingsBackup::apply(defaults, import);
        QCOMPARE(everything(defaults), before);
        QFile after(defaults.filePath());
        // The file has to exist by now; without this check, two failed reads would compare as
        // equal.
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), fileBefore);
    }

    // One set of values for every key that passes: the kinds and ranges the readers rely on.
    void acceptsEveryUsableValue_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QJsonValue>("stored");
        QTest::newRow("style") << "menuBarStyle"
                               << "<string>% only</string>" << QJsonValue("% only");
        // "x" is no known tool and the second "cursor" repeats the first, so one entry is left and
        // the value still passes.
        QTest::newRow("hidden, unknown and repeated ids dropped")
            << "hiddenTools"
            << "<array><string>cursor</string><string>x</string><string>cursor</string></array>"
            << QJsonValue(QJsonArray{"cursor"});
        // An empty list is a value of its own and is stored, not treated as a missing key.
        QTest::newRow("order") << "toolOrder"
                               << "<array/>" << QJsonValue(QJsonArray{});
        QTest::newRow("metrics") << "toolMetrics"
                                 << "<dict><key>claude</key><string>Both</string></dict>"
                                 << QJsonValue(QJsonObject{{"claude", "Both"}});
        QTest::newRow("sources") << "toolSources"
                                 << "<dict><key>grok</key><string>App on this Mac</string></dict>"
                                 << QJsonValue(QJsonObject{{"grok", "App on this Mac"}});
        QTest::newRow("claude source") << "claudeSource"
                                       << "<string>Automatic</string>" << QJsonValue("Automatic");
        QTest::newRow("refresh 60") << "refreshSpeed"
                                    << "<integer>60</integer>" << QJsonValue(60);
        // A real without a fraction counts as a whole number, so 300 passes as a speed.
        QTest::newRow("refresh as whole real") << "refreshSpeed"
                                               << "<real>300</real>" << QJsonValue(300);
        QTest::newRow("paused") << "pausedTools"
                                << "<array><string>codex</string></array>"
                                << QJsonValue(QJsonArray{"codex"});
        QTest::newRow("keep running") << "keepAntigravityRunning"
                                      << "<false/>" << QJsonValue(false);
        QTest::newRow("warn at 80 off") << "alertAt80"
                                        << "<false/>" << QJsonValue(false);
        QTest::newRow("warn at 90") << "alertAt90"
                                    << "<true/>" << QJsonValue(true);
        QTest::newRow("on reset") << "alertOnReset"
                                  << "<false/>" << QJsonValue(false);
        QTest::newRow("sound") << "alertSound"
                               << "<true/>" << QJsonValue(true);
        // Both ends of the range belong to it. 30 is judged against the default critical level of
        // 90, and 99 in the row below it in its table against the default warning of 80.
        QTest::newRow("warning 30") << "alertWarnLevel"
                                    << "<integer>30</integer>" << QJsonValue(30);
        QTest::newRow("critical 99") << "alertCriticalLevel"
                                     << "<real>99</real>" << QJsonValue(99);
        QTest::newRow("key code F5") << "hotKeyCode"
                                     << "<integer>96</integer>" << QJsonValue(96);
        // 2304 is 0x900, that is 0x800 + 0x100.
        QTest::newRow("command and option") << "hotKeyMods"
                                            << "<integer>2304</integer>" << QJsonValue(0x900);
        QTest::newRow("disabled") << "hotKeyDisabled"
                                  << "<true/>" << QJsonValue(true);
    }
    void acceptsEveryUsableValue() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QJsonValue, stored);
        const SettingsBackup::Import import =
            SettingsBackup::read(settingsFile("Meterwick", {{key, value}}));
        QCOMPARE(import.outcome, Outcome::accepted);
        Defaults defaults;
        SettingsBackup::apply(defaults, import);
        // Compares the raw stored value, so a wrong type fails as well as a wrong value, and so
        // does a key that was not stored at all.
        QCOMPARE(defaults.raw(key), std::optional<QJsonValue>(stored));
    }

    // An export saved under a name the import dialog would not list gets our extension.
    void exportsGetTheirExtension_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // The extension is added to the chosen name and never replaces a part of it.
        QTest::newRow("no extension") << "/home/u/Backup"
                                      << "/home/u/Backup.meterwick-settings";
        QTest::newRow("ours") << "/home/u/B.meterwick-settings"
                              << "/home/u/B.meterwick-settings";
        QTest::newRow("property list") << "/home/u/B.plist"
                                       << "/home/u/B.plist.meterwick-settings";
        // The dot belongs to the folder, so it must not be read as the start of an extension.
        QTest::newRow("dot in the folder") << "/home/u.v2/Backup"
                                           << "/home/u.v2/Backup.meterwick-settings";
        // The end of a date looks like an extension; cutting off ".2026" would change the name the
        // user chose.
        QTest::newRow("dotted name") << "/home/u/Meterwick 17.12.2026"
                                     << "/home/u/Meterwick 17.12.2026.meterwick-settings";
        QTest::newRow("another extension") << "/home/u/Backup.txt"
                                           << "/home/u/Backup.txt.meterwick-settings";
    }
    void exportsGetTheirExtension() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(SettingsBackup::withExtension(chosen), written);
    }

    // An import that cannot be written (a full disk) says why and changes nothing: not the
    // running settings, not the file, and no later write stores it. A change that was waiting
    // for its write still waits.
    void aFullDiskImportChangesNothing_data() {
        QTest::addColumn<bool>("waiting");
        QTest::newRow("nothing waiting") << false;
        QTest::newRow("a change waiting") << true;
    }
    void aFullDiskImportChangesNothing() {
        QFETCH(bool, waiting);
        FullFolder folder(Disk::sizeLimit);
        const QString path = folder.filePath("suite.json");
        Defaults defaults(path);
        fillDefaults(defaults);
        if (waiting) {
            // With a delay of an hour the next change stays in memory: the store says alertSound
            // is true while the file still says false.
            defaults.setWriteDelay(std::chrono::hours(1));
            defaults.setBoolean("alertSound", true);
        }
        // Taken after the waiting change, so the comparison below also proves that the failed
        // import didn't undo it.
        const QJsonObject before = everything(defaults);
        const QByteArray fileBefore = fileContents(path);
        const SettingsBackup::Import import = SettingsBackup::read(
            settingsFile("Meterwick", {{"refreshSpeed", "<integer>900</integer>"},
                                       {"menuBarStyle", "<string>% only</string>"}}));
        QCOMPARE(import.outcome, Outcome::accepted);

        // Has to be set up before the write. Qt Test also fails the test if this warning never
        // comes, so the failure must be logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not write .*suite.json"));
        folder.fill();
        const std::optional<QString> error = SettingsBackup::apply(defaults, import);
        // Space is given back before the checks, because the flush below has to succeed.
        folder.release();

        QVERIFY(error);
        QVERIFY(!error->isEmpty());
        QCOMPARE(everything(defaults), before);
        QCOMPARE(fileContents(path), fileBefore);
        // An unrelated change forces a later write. If the refused values were still held
        // somewhere, this write would put them in the file.
        defaults.setBoolean("alertOnReset", false);
        defaults.flush();
        // A second store on the same path reads what was really written, not what the first one
        // holds in memory.
        const Defaults written(path);
        QCOMPARE(written.integer("refreshSpeed"), 300);
        QCOMPARE(written.string("menuBarStyle"), QStringLiteral("Rings + %"));
        QCOMPARE(written.boolean("alertOnReset"), false);
        // fillDefaults stored false, so true can come only from the change that was waiting, and
        // it must have gone out with this flush.
        QCOMPARE(written.boolean("alertSound"), waiting);
    }

    // A process killed while it imports leaves the whole earlier set or the whole new one.
    void aKilledImportLeavesOneWholeSet() {
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        // The seed is logged so that the delays of a failed run can be used again.
        qInfo("random seed %u", seed);
        // All rounds share one file, so each importer starts from what the last kill left behind.
        for (int kill = 0; kill < 6; ++kill) {
            QProcess importer;
            importer.start(QStringLiteral(MW_IMPORT_WRITER), {path});
            QVERIFY(importer.waitForStarted());
            // Output from the importer means that it has finished one import. Waiting for it makes
            // sure there is a whole set on disk before the kill.
            QVERIFY2(importer.waitForReadyRead(30000), "the importer never finished an import");
            // A delay of 0 to just under 30 milliseconds, so that the kills fall at different
            // points of the writing.
            QThread::usleep(random.bounded(30000));
            // The loop counter hides the function of the same name, hence the leading colons.
            // SIGKILL can't be caught, so the importer gets no chance to finish or tidy up.
            QCOMPARE(::kill(pid_t(importer.processId()), SIGKILL), 0);
            // The process must be gone before the file is read, or it could still be changing it.
            QVERIFY(importer.waitForFinished(30000));

            const Defaults suite(path);
            const auto style = suite.string("menuBarStyle");
            QVERIFY(style == QStringLiteral("Rings only") || style == QStringLiteral("% only"));
            // The style tells which set is there, and the other keys must then agree with it. The
            // sets differ in every key checked, for example 60 against 900 for refreshSpeed, so a
            // mixture of the two fails.
            const bool first = style == QStringLiteral("Rings only");
            QCOMPARE(suite.integer("refreshSpeed"), first ? 60 : 900);
            QCOMPARE(suite.number("alertWarnLevel"), first ? 40.0 : 85.0);
            QCOMPARE(suite.integer("hotKeyCode"), first ? 0 : 96);
            // The first set has no pausedTools, so this also catches a key that was left over from
            // the second set or not removed.
            QCOMPARE(suite.contains("pausedTools"), !first);
        }
    }
};

// Runs the tests with a core application and no GUI, so no display is needed. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettingsBackup)
#include "tst_settingsbackup.moc"
