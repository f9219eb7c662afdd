/*
 * Checks how UsageStore reads, migrates and writes its settings, by comparing the store's getters
 * with what the settings file holds. A test seeds the kit's Defaults if it needs stored values,
 * then opens the store, which runs the migrations, and from there assigns settings or restarts.
 * Seeding has to come before opening, because the store takes up the stored values at that point.
 * Table rows name a setting by its key: shown() turns the store's side into text, and onDisk()
 * reads the file's side through a separate Defaults object.
 */
#include "StoreTestKit.h"

#include "model/SettingsEnums.h"
#include "model/SiteLabels.h"
#include "model/ToolInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// The text under which ClaudeSource::website is stored. It is built from the same label the model
// uses, so the expectations follow a change of that label.
const QString kWebsiteRaw = SiteLabels::claude + QStringLiteral(" website");

// Text that does not parse yields an empty array, and at(0) on that is an undefined value, not
// null. A typo in an expected value therefore cannot pass as the "null" that stands for an absent
// key.
QJsonValue json(const QByteArray& text) {
    // Wrapped so that any JSON value, not only objects and arrays, can be written in a table.
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

// What the settings file on disk holds under `key` (null when the key is absent).
QJsonValue onDisk(StoreTestKit& kit, const QString& key) {
    // A new Defaults object is opened on the path for each call, so the answer does not come from
    // the object the store writes through. A stored JSON null and an absent key look the same
    // here; use contains() where the difference matters.
    return Defaults(kit.defaults().filePath()).raw(key).value_or(QJsonValue());
}

// Keeps the order of the reports, so comparing the result also checks their order.
QStringList ids(const QList<ProviderReport>& reports) {
    QStringList list;
    for (const ProviderReport& r : reports) {
        list.append(r.id);
    }
    return list;
}

// QSet iterates in no fixed order, so the ids are sorted before they are joined or compared as
// text.
QStringList sorted(const QSet<QString>& set) {
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// One setting of the store as text, so that one table can cover every key.
QString shown(const UsageStore& store, const QString& key) {
    // QMap iterates in ascending key order, which makes the joined text stable without sorting:
    // codex=Both comes before grok=Website.
    const auto mapText = [](const QMap<QString, QString>& map) {
        QStringList parts;
        for (auto it = map.begin(); it != map.end(); ++it) {
            parts.append(it.key() + "=" + it.value());
        }
        return parts.join(",");
    };
    if (key == "claudeSource") {
        return SettingsEnums::rawValue(store.claudeSource());
    }
    if (key == "hiddenTools") {
        return sorted(store.hiddenTools()).join(",");
    }
    if (key == "menuBarStyle") {
        return SettingsEnums::rawValue(store.menuBarStyle());
    }
    if (key == "toolMetrics") {
        return mapText(store.toolMetrics());
    }
    if (key == "menuShowsWeek") {
        return store.menuShowsWeek() ? "true" : "false";
    }
    if (key == "menuFocusedTool") {
        // The placeholder keeps "no tool focused" apart from a stored empty id.
        return store.focusedTool().value_or("(none)");
    }
    if (key == "toolOrder") {
        return store.toolOrder().join(",");
    }
    if (key == "lastSuccess") {
        QStringList parts;
        for (auto it = store.lastSuccess().begin(); it != store.lastSuccess().end(); ++it) {
            // ISODate leaves out milliseconds and ends a UTC time with Z, as in
            // codex=2026-12-16T12:00:00Z.
            parts.append(it.key() + "=" + it.value().toString(Qt::ISODate));
        }
        return parts.join(",");
    }
    if (key == "pausedTools") {
        return sorted(store.pausedTools()).join(",");
    }
    if (key == "refreshSpeed") {
        // The speed is shown as its interval in seconds, the same number that is stored: fast
        // gives 60 and saver gives 900.
        return QString::number(SettingsEnums::seconds(store.refreshSpeed()));
    }
    if (key == "toolSources") {
        return mapText(store.toolSources());
    }
    // No row expects this text, so a misspelled key, or a new one without a branch above, fails
    // its comparison.
    return "?";
}

}  // namespace

// Qt Test runs the private slots as tests and takes the rows of a test from the slot of the same
// name ending in _data. A test builds its own StoreTestKit, once per row, so no settings carry
// over between rows and their order does not matter.
class TestStoreSettings : public QObject {
    Q_OBJECT

private slots:
    void firstStartFromEmptyDefaults_data() {
        QTest::addColumn<bool>("antigravity");
        QTest::addColumn<QStringList>("providerIds");
        // The provider with the id gemini exists only when Antigravity is present, and it then
        // stands third, between codex and grok. The other four are there in both rows.
        QTest::newRow("without Antigravity")
            << false << QStringList{"claude", "codex", "grok", "cursor"};
        QTest::newRow("with Antigravity")
            << true << QStringList{"claude", "codex", "gemini", "grok", "cursor"};
    }
    void firstStartFromEmptyDefaults() {
        QFETCH(bool, antigravity);
        QFETCH(QStringList, providerIds);
        StoreTestKit kit;
        UsageStore& store = kit.open(StoreFakes::toolsWithoutLogs(antigravity));

        QStringList providers;
        for (const auto& p : store.providers()) {
            providers.append(p->id());
        }
        QCOMPARE(providers, providerIds);
        QCOMPARE(ids(store.reports()), providerIds);
        // Right after opening, a report is marked available but has neither tokens nor limits, and
        // no error either: nothing has been loaded for it yet.
        for (const ProviderReport& r : store.reports()) {
            QVERIFY(r.available);
            QVERIFY(!r.tokensLoaded);
            QVERIFY(r.limits.isEmpty());
            QVERIFY(!r.limitsError);
            QCOMPARE(r.name, ToolInfo::find(r.id)->name);
        }
        if (antigravity) {
            QCOMPARE(store.report("gemini")->name, QString("Antigravity"));
        } else {
            QVERIFY(!store.report("gemini"));
        }
        // The kit's clock moves only when told to, so the exact comparison holds. The creation
        // time counts as the update time, while lastChecked() further down is still unset.
        QCOMPARE(store.updated(), kit.world.clock.now());

        // The three migrations ran and left their markers and values.
        QCOMPARE(onDisk(kit, "websiteDefaultV1"), QJsonValue(true));
        QCOMPARE(onDisk(kit, "cursorIntroduced"), QJsonValue(true));
        QCOMPARE(onDisk(kit, "menuBarStyleV4"), QJsonValue(true));
        QCOMPARE(onDisk(kit, "claudeSource"), QJsonValue(kWebsiteRaw));
        // The set is written as a sorted list. JSON arrays compare in order, so ["grok", "cursor"]
        // would not match.
        QCOMPARE(onDisk(kit, "hiddenTools"), json(R"(["cursor", "grok"])"));
        QCOMPARE(onDisk(kit, "menuBarStyle"), QJsonValue("One tool (scroll to switch)"));
        QCOMPARE(store.claudeSource(), ClaudeSource::website);
        // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the comma inside them would split the macro's arguments.
        QCOMPARE(store.hiddenTools(), (QSet<QString>{"grok", "cursor"}));
        QCOMPARE(store.menuBarStyle(), MenuBarStyle::oneTool);

        // Plain defaults, not written.
        QCOMPARE(store.toolOrder(), (QStringList{"claude", "codex", "gemini", "grok", "cursor"}));
        QCOMPARE(store.refreshSpeed(), RefreshSpeed::fast);
        QVERIFY(onDisk(kit, "toolOrder").isNull());
        QVERIFY(onDisk(kit, "refreshSpeed").isNull());
        QVERIFY(store.toolMetrics().isEmpty());
        QVERIFY(!store.menuShowsWeek());
        QVERIFY(!store.focusedTool());
        QVERIFY(store.lastSuccess().isEmpty());
        QVERIFY(store.pausedTools().isEmpty());
        QVERIFY(store.toolSources().isEmpty());
        QVERIFY(store.hadNumbers().isEmpty());
        QVERIFY(store.justRefilled().isEmpty());
        QVERIFY(!store.lastChecked());
        QCOMPARE(store.panelOpens(), 0);
    }

    // Each row: what the settings file holds before the first start of this version, and what
    // the store and the file hold afterwards.
    void migrations_data() {
        // The column "before" is a whole settings object, whereas the expectations concern the one
        // key named in the row. An expected "null" on disk means that the key is absent.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expectShown");
        QTest::addColumn<QByteArray>("expectOnDisk");

        // Without websiteDefaultV1 a stored choice is overwritten, not merely a missing one filled
        // in. The next row has the marker and keeps the same choice.
        QTest::newRow("claude source moves to the website once")
            << QByteArray(R"({"claudeSource": "Claude Code"})") << "claudeSource" << kWebsiteRaw
            << ("\"" + kWebsiteRaw.toUtf8() + "\"");
        QTest::newRow("claude source kept after the move")
            << QByteArray(R"({"websiteDefaultV1": true, "claudeSource": "Claude Code"})")
            << "claudeSource"
            << "Claude Code" << QByteArray(R"("Claude Code")");
        // The same marker, websiteDefaultV1, guards both the Claude source and the tool sources.
        // The move removes the toolSources key instead of writing an empty object.
        QTest::newRow("stored tool sources dropped by the move")
            << QByteArray(R"({"toolSources": {"codex": "Website"}})") << "toolSources"
            << "" << QByteArray("null");
        QTest::newRow("stored tool sources kept after the move")
            << QByteArray(R"({"websiteDefaultV1": true, "toolSources": {"codex": "Website"}})")
            << "toolSources"
            << "codex=Website" << QByteArray(R"({"codex": "Website"})");
        QTest::newRow("cursor hidden once on top of a stored list")
            << QByteArray(R"({"hiddenTools": ["grok"]})") << "hiddenTools"
            << "cursor,grok" << QByteArray(R"(["cursor", "grok"])");
        // Just cursor joins a stored list. Grok is not added here, since it is hidden by default
        // only when no list is stored: [codex, codex] becomes codex and cursor.
        QTest::newRow("cursor hidden once, duplicates collapse")
            << QByteArray(R"({"hiddenTools": ["codex", "codex"]})") << "hiddenTools"
            << "codex,cursor" << QByteArray(R"(["codex", "cursor"])");
        // A stored empty list means that nothing is hidden. It must not be mistaken for an absent
        // list, which the next row reads as cursor and grok hidden.
        QTest::newRow("cursor stays shown after the marker")
            << QByteArray(R"({"cursorIntroduced": true, "hiddenTools": []})") << "hiddenTools"
            << "" << QByteArray("[]");
        QTest::newRow("marker set, nothing stored: grok and cursor hidden, nothing written")
            << QByteArray(R"({"cursorIntroduced": true})") << "hiddenTools"
            << "cursor,grok" << QByteArray("null");
        // The expected text contains a closing parenthesis followed by a quote, which would end a
        // plain raw string early; hence the delimiter j.
        QTest::newRow("menu-bar style reset to one tool once")
            << QByteArray(R"({"menuBarStyle": "Rings only"})") << "menuBarStyle"
            << "One tool (scroll to switch)" << QByteArray(R"j("One tool (scroll to switch)")j");
        QTest::newRow("menu-bar style kept after the marker")
            << QByteArray(R"({"menuBarStyleV4": true, "menuBarStyle": "Rings only"})")
            << "menuBarStyle"
            << "Rings only" << QByteArray(R"("Rings only")");
        // Only a real JSON true counts as a marker. The text "yes" lets the migration run, and the
        // marker is then replaced by true, as the loop at the end of migrations() checks.
        QTest::newRow("a marker of the wrong kind counts as not set")
            << QByteArray(R"({"menuBarStyleV4": "yes", "menuBarStyle": "Rings only"})")
            << "menuBarStyle"
            << "One tool (scroll to switch)" << QByteArray(R"j("One tool (scroll to switch)")j");
    }
    void migrations() {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, expectShown);
        QFETCH(QByteArray, expectOnDisk);
        StoreTestKit kit;
        const QJsonObject initial = QJsonDocument::fromJson(before).object();
        // The values go in through setRaw, which takes any JSON kind, so a row can also seed a
        // marker of the wrong type.
        for (auto it = initial.begin(); it != initial.end(); ++it) {
            kit.defaults().setRaw(it.key(), it.value());
        }
        UsageStore& store = kit.open();
        QCOMPARE(shown(store, key), expectShown);
        QCOMPARE(onDisk(kit, key), json(expectOnDisk));
        // All three markers must be set in every row, whether the row seeded them or not, and
        // whichever key it looks at.
        for (const QString marker : {"websiteDefaultV1", "cursorIntroduced", "menuBarStyleV4"}) {
            QCOMPARE(onDisk(kit, marker), QJsonValue(true));
        }
    }

    // The first open sets the markers; then each migrated setting gets a value that a second run
    // would change. If the migrations ran again on restart, cursor would be hidden, the style
    // would be one tool, the source would be the website and the tool sources would be gone.
    void migrationsRunOnlyOnce() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        store.setHiddenTools({});
        store.setMenuBarStyle(MenuBarStyle::percentOnly);
        store.setClaudeSource(ClaudeSource::automatic);
        store.setToolSources({{"grok", "Website"}});
        UsageStore& again = kit.restart();
        QVERIFY(again.hiddenTools().isEmpty());
        QCOMPARE(again.menuBarStyle(), MenuBarStyle::percentOnly);
        QCOMPARE(again.claudeSource(), ClaudeSource::automatic);
        QCOMPARE(again.toolSources().value("grok"), QString("Website"));
    }

    // Stored values of the wrong kind, or texts and numbers that name no case, read as absent;
    // reading never writes them back.
    void unusableStoredValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("expectShown");

        // Raw texts must match exactly. Anything else falls back to the default source, which is
        // the website, not to the source whose text is closest.
        QTest::newRow("claude source in other letters")
            << "claudeSource" << QByteArray(R"("Website")") << kWebsiteRaw;
        QTest::newRow("claude source a number") << "claudeSource" << QByteArray("3") << kWebsiteRaw;
        QTest::newRow("hidden tools not a list")
            << "hiddenTools" << QByteArray(R"("grok")") << "cursor,grok";
        // One element of the wrong type rejects the whole list. Codex is not salvaged from it; the
        // default of cursor and grok applies instead.
        QTest::newRow("hidden tools with a number")
            << "hiddenTools" << QByteArray(R"(["codex", 1])") << "cursor,grok";
        QTest::newRow("menu-bar style in lower case")
            << "menuBarStyle" << QByteArray(R"("rings + %")") << "One tool (scroll to switch)";
        QTest::newRow("metrics with a number among texts")
            << "toolMetrics" << QByteArray(R"({"codex": "Both", "grok": 3})") << "";
        // Metric texts are not checked against known cases, unlike the menu-bar style: any map
        // made up of texts is accepted as it stands.
        QTest::newRow("metrics unrecognised texts kept")
            << "toolMetrics" << QByteArray(R"({"codex": "Week"})") << "codex=Week";
        QTest::newRow("shows week as text")
            << "menuShowsWeek" << QByteArray(R"("true")") << "false";
        QTest::newRow("shows week as number") << "menuShowsWeek" << QByteArray("1") << "false";
        QTest::newRow("focused tool as number") << "menuFocusedTool" << QByteArray("2") << "(none)";
        QTest::newRow("tool order with a number")
            << "toolOrder" << QByteArray(R"(["codex", 2])") << "claude,codex,gemini,grok,cursor";
        // A stored order is neither filtered nor completed: the unknown id stays, and the known
        // tools missing from it are not appended.
        QTest::newRow("tool order kept as stored, unknown ids too")
            << "toolOrder" << QByteArray(R"(["codex", "other"])") << "codex,other";
        QTest::newRow("last success with a number among dates")
            << "lastSuccess" << QByteArray(R"({"claude": {"$date": 100}, "codex": 5})") << "";
        QTest::newRow("paused tools as text") << "pausedTools" << QByteArray(R"("codex")") << "";
        // Duplicates disappear in the store's set, but the file keeps both entries, because
        // reading does not tidy what is stored.
        QTest::newRow("paused tools duplicates collapse")
            << "pausedTools" << QByteArray(R"(["codex", "codex"])") << "codex";
        // Only the exact interval of a case is accepted. 120 and 600 are not rounded to a
        // neighbour, and 300.5 is not cut to 300; all three read as the default of 60.
        QTest::newRow("refresh speed 120") << "refreshSpeed" << QByteArray("120") << "60";
        QTest::newRow("refresh speed 600") << "refreshSpeed" << QByteArray("600") << "60";
        QTest::newRow("refresh speed 300") << "refreshSpeed" << QByteArray("300") << "300";
        QTest::newRow("refresh speed 900") << "refreshSpeed" << QByteArray("900") << "900";
        QTest::newRow("refresh speed 300.5") << "refreshSpeed" << QByteArray("300.5") << "60";
        QTest::newRow("refresh speed as text") << "refreshSpeed" << QByteArray(R"("900")") << "60";
        QTest::newRow("tool sources with a list")
            << "toolSources" << QByteArray(R"({"codex": ["Website"]})") << "";
    }
    void unusableStoredValues() {
        QFETCH(QString, key);
        QFETCH(QByteArray, stored);
        QFETCH(QString, expectShown);
        StoreTestKit kit;
        // Markers set so that no migration rewrites the value under test.
        for (const QString marker : {"websiteDefaultV1", "cursorIntroduced", "menuBarStyleV4"}) {
            kit.defaults().setBoolean(marker, true);
        }
        kit.defaults().setRaw(key, json(stored));
        // The snapshot is taken after all seeding and before the store opens, so a difference at
        // the end comes from the store. The lambda's QFile closes on return, before the store gets
        // to the file.
        const QByteArray fileBefore = [&] {
            QFile file(kit.defaults().filePath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        UsageStore& store = kit.open();
        QCOMPARE(shown(store, key), expectShown);
        QFile file(kit.defaults().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Comparing the raw bytes also catches an added key or a rewrite with the same values in
        // another layout.
        QCOMPARE(file.readAll(), fileBefore);
    }

    // Every assignment writes its key at once, even with the value already there, and survives
    // a restart.
    void assignmentsWriteTheirKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("expectOnDisk");
        QTest::addColumn<QString>("expectShown");

        QTest::newRow("claudeSource")
            << "claudeSource" << QByteArray(R"("Claude Code")") << "Claude Code";
        // The setter receives grok before codex, but a set is stored sorted. The toolOrder row
        // shows the opposite: its list keeps the order it was given.
        QTest::newRow("hiddenTools")
            << "hiddenTools" << QByteArray(R"(["codex", "grok"])") << "codex,grok";
        QTest::newRow("menuBarStyle")
            << "menuBarStyle" << QByteArray(R"("Rings + %")") << "Rings + %";
        QTest::newRow("toolMetrics")
            << "toolMetrics" << QByteArray(R"({"codex": "Both"})") << "codex=Both";
        QTest::newRow("menuShowsWeek") << "menuShowsWeek" << QByteArray("true") << "true";
        QTest::newRow("focusedTool") << "menuFocusedTool" << QByteArray(R"("grok")") << "grok";
        QTest::newRow("toolOrder")
            << "toolOrder" << QByteArray(R"(["cursor", "claude"])") << "cursor,claude";
        // Dates are stored as seconds since 2001-01-01 UTC. 819115200 seconds are 9480.5 days,
        // which leads to noon on 16 December 2026, the time at which the kit's clock must stand.
        QTest::newRow("lastSuccess")
            << "lastSuccess" << QByteArray(R"({"codex": {"$date": 819115200}})")
            << "codex=2026-12-16T12:00:00Z";
        QTest::newRow("pausedTools")
            << "pausedTools" << QByteArray(R"(["codex", "grok"])") << "codex,grok";
        QTest::newRow("refreshSpeed") << "refreshSpeed" << QByteArray("900") << "900";
        QTest::newRow("toolSources")
            << "toolSources" << QByteArray(R"({"grok": "Website"})") << "grok=Website";
    }
    void assignmentsWriteTheirKeys() {
        QFETCH(QString, key);
        QFETCH(QByteArray, expectOnDisk);
        QFETCH(QString, expectShown);
        StoreTestKit kit;
        UsageStore& store = kit.open();
        // Read once, so that both calls of assign() store the same date.
        const QDateTime now = kit.world.clock.now();
        // Used twice with identical values. A key without a branch assigns nothing, and the check
        // for a changed signal then fails.
        const auto assign = [&] {
            if (key == "claudeSource") {
                store.setClaudeSource(ClaudeSource::claudeCode);
            } else if (key == "hiddenTools") {
                store.setHiddenTools({"grok", "codex"});
            } else if (key == "menuBarStyle") {
                store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
            } else if (key == "toolMetrics") {
                store.setToolMetrics({{"codex", "Both"}});
            } else if (key == "menuShowsWeek") {
                store.setMenuShowsWeek(true);
            } else if (key == "menuFocusedTool") {
                store.setFocusedTool(QString("grok"));
            } else if (key == "toolOrder") {
                store.setToolOrder({"cursor", "claude"});
            } else if (key == "lastSuccess") {
                store.setLastSuccess({{"codex", now}});
            } else if (key == "pausedTools") {
                store.setPausedTools({"grok", "codex"});
            } else if (key == "refreshSpeed") {
                store.setRefreshSpeed(RefreshSpeed::saver);
            } else if (key == "toolSources") {
                store.setToolSources({{"grok", "Website"}});
            }
        };

        // Attached after opening, so signals from the start-up are not counted.
        QSignalSpy changed(&store, &UsageStore::changed);
        assign();
        // A setter may signal more than once; the test requires just one signal or more.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(onDisk(kit, key), json(expectOnDisk));
        QCOMPARE(shown(store, key), expectShown);

        // The same value again is written again.
        kit.defaults().remove(key);
        // Proves that the key has left the file. Without this, the last comparison could pass on
        // the value from the first assignment.
        QVERIFY(onDisk(kit, key).isNull());
        const int before = changed.count();
        assign();
        QVERIFY(changed.count() > before);
        QCOMPARE(onDisk(kit, key), json(expectOnDisk));

        // The first open set the migration markers, so the restart reads the assigned value back
        // without a migration replacing it.
        QCOMPARE(shown(kit.restart(), key), expectShown);
    }

    void clearingTheFocusedToolRemovesItsKey() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        store.setFocusedTool(QString("codex"));
        QCOMPARE(onDisk(kit, "menuFocusedTool"), QJsonValue("codex"));
        store.setFocusedTool(std::nullopt);
        // Checked with contains() because onDisk() returns null for a stored null as well.
        // Clearing has to remove the key.
        QVERIFY(!kit.defaults().contains("menuFocusedTool"));
        QVERIFY(onDisk(kit, "menuFocusedTool").isNull());
        QVERIFY(!kit.restart().focusedTool());
    }

    void assigningTheClaudeSourceEmptiesOnlyClaudesBars() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        // Claude and Codex get the same bars, so the Codex report shows that the emptying is
        // limited to one tool.
        const QList<LimitBar> bars{StoreTestKit::bar("five_hour", 40)};
        StoreTestKit::setLimits(store, "claude", bars);
        StoreTestKit::setLimits(store, "codex", bars);
        // The same source as before still empties the bars.
        store.setClaudeSource(store.claudeSource());
        QVERIFY(store.report("claude")->limits.isEmpty());
        QCOMPARE(store.report("codex")->limits, bars);

        // Without a Claude report nothing else changes.
        StoreTestKit::setReports(store, {StoreTestKit::report("codex", bars)});
        store.setClaudeSource(ClaudeSource::automatic);
        // Still one report: changing the source does not create a Claude report where there is
        // none, yet the new source itself is taken over.
        QCOMPARE(store.reports().size(), 1);
        QCOMPARE(store.report("codex")->limits, bars);
        QCOMPARE(store.claudeSource(), ClaudeSource::automatic);
    }

    void pausingEmptiesTheReportAndResumingKeepsIt() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        const QList<LimitBar> bars{StoreTestKit::bar("primary", 30)};
        StoreTestKit::setLimits(store, "codex", bars);
        StoreTestKit::setLimits(store, "grok", bars);

        store.setPaused("codex", true);
        QCOMPARE(store.pausedTools(), QSet<QString>{"codex"});
        QCOMPARE(onDisk(kit, "pausedTools"), json(R"(["codex"])"));
        QVERIFY(store.report("codex")->limits.isEmpty());
        // Grok holds the same bars and is not paused, so it shows that pausing reaches just the
        // named tool.
        QCOMPARE(store.report("grok")->limits, bars);

        // A tool without a report only joins the set.
        store.setPaused("gemini", true);
        QCOMPARE(store.pausedTools(), (QSet<QString>{"codex", "gemini"}));
        // Pausing gemini, which has no report here, must not add one: the count stays at the four
        // tools of a start without Antigravity.
        QCOMPARE(store.reports().size(), 4);

        store.setPaused("codex", false);
        QCOMPARE(store.pausedTools(), QSet<QString>{"gemini"});
        QCOMPARE(onDisk(kit, "pausedTools"), json(R"(["gemini"])"));
        // Resuming removes the id from the set but does not bring the old bars back; the report
        // stays empty within this run.
        QVERIFY(store.report("codex")->limits.isEmpty());
        QCOMPARE(store.report("grok")->limits, bars);
    }

    // A paused tool must not come back from a restart with its saved numbers: nothing would
    // ever replace them while it stays paused.
    void aPausedToolStartsWithoutBarsAfterARestart() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        const QList<LimitBar> bars{StoreTestKit::bar("primary", 30)};
        // Saved before the pause, so that there are stored numbers for codex which the restart
        // could wrongly show. Claude's serve as proof that saved bars are loaded at all.
        store.saveLimits({{"codex", bars}, {"claude", bars}});
        store.setPaused("codex", true);

        UsageStore& restarted = kit.restart();
        QVERIFY(restarted.pausedTools().contains("codex"));
        QVERIFY(restarted.report("codex")->limits.isEmpty());
        QCOMPARE(restarted.report("claude")->limits, bars);

        // Resumed, its last saved numbers show again from the next start on.
        restarted.setPaused("codex", false);
        // This works only because pausing hides the saved numbers without deleting them from the
        // store's saved limits.
        QCOMPARE(kit.restart().report("codex")->limits, bars);
    }

    void panelOpensCount() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QSignalSpy changed(&store, &UsageStore::changed);
        store.addPanelOpen();
        store.addPanelOpen();
        QCOMPARE(store.panelOpens(), 2);
        // Here the count is exact: one signal for each opening.
        QCOMPARE(changed.count(), 2);
    }
};

// The tests need no window system, so the main function without a GUI is enough. The moc output
// has to be included below it because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestStoreSettings)
#include "tst_storesettings.moc"
