/*
 * Checks how raw plan texts become display names, how a table keeps such names by key, and how two
 * successive reads combine. The table and the combining step tell three cases apart: no value
 * means the read learned nothing, an empty text means there is no plan, and other text names one.
 * Mixing up the first two would either erase a known plan or keep one that has ended.
 */
#include "model/PlanTable.h"

#include <QTest>

class TestPlanTable : public QObject {
    Q_OBJECT

private slots:
    void namesPlans_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("label");
        QTest::newRow("claude_max") << "claude_max"
                                    << "Max";
        QTest::newRow("first row wins") << "max_pro"
                                        << "Max";
        // A known word matches anywhere in the text, not just as a whole word, so a short one also
        // catches longer names that contain it.
        QTest::newRow("word inside") << "professional"
                                     << "Pro";
        QTest::newRow("chatgpt_pro") << "chatgpt_pro"
                                     << "Pro";
        // Case is ignored, and Max wins although Team stands first in the text: precedence between
        // plans decides, not position.
        QTest::newRow("upper case") << "Team Max"
                                    << "Max";
        QTest::newRow("teams") << "teams"
                               << "Team";
        QTest::newRow("enterprise") << "enterprise"
                                    << "Enterprise";
        QTest::newRow("business") << "business"
                                  << "Business";
        QTest::newRow("plus") << "plus"
                              << "Plus";
        QTest::newRow("education") << "education"
                                   << "Edu";
        QTest::newRow("free") << "free"
                              << "Free";
        QTest::newRow("unknown") << "ultra"
                                 << "Ultra";
        // Unknown names are recased word by word, so capitals after a word's first letter become
        // small.
        QTest::newRow("unknown words") << "GEMINI ULTRA"
                                       << "Gemini Ultra";
        // An underscore does not start a new word here, so the u after it stays small.
        QTest::newRow("underscore joins words") << "gemini_ultra"
                                                << "Gemini_ultra";
        // Space and tab both start a new word, and both come through unchanged, the leading space
        // included.
        QTest::newRow("white space kept") << " ultra\ttier"
                                          << " Ultra\tTier";
        QTest::newRow("empty") << ""
                               << "";
    }
    void namesPlans() {
        QFETCH(QString, raw);
        QFETCH(QString, label);
        QCOMPARE(planDisplayName(raw), label);
    }

    void recordsWhatAReadLearned() {
        PlanTable plans;
        plans.record("codex", QStringLiteral("pro"));
        QCOMPARE(plans.value("codex"), QStringLiteral("Pro"));
        // A read that learned nothing leaves the earlier name in place.
        plans.record("codex", std::nullopt);
        QCOMPARE(plans.value("codex"), QStringLiteral("Pro"));
        // The second key is there to show that the removal below touches codex alone.
        plans.record("claude", QStringLiteral("max"));
        // An empty text is news, unlike nullopt, and takes the entry out instead of storing a
        // blank label.
        plans.record("codex", QString(""));
        QVERIFY(!plans.contains("codex"));
        QCOMPARE(plans.labels(), (QMap<QString, QString>{{"claude", "Max"}}));
    }

    void laterNewsWins_data() {
        QTest::addColumn<QString>("earlier");  // "-": learned nothing
        QTest::addColumn<QString>("later");
        QTest::addColumn<QString>("expected");
        QTest::newRow("later names one") << "pro"
                                         << "max"
                                         << "max";
        QTest::newRow("later learned nothing") << "pro"
                                               << "-"
                                               << "pro";
        QTest::newRow("later says none") << "pro"
                                         << ""
                                         << "";
        QTest::newRow("only later") << "-"
                                    << "team"
                                    << "team";
        QTest::newRow("neither") << "-"
                                 << "-"
                                 << "-";
    }
    void laterNewsWins() {
        QFETCH(QString, earlier);
        QFETCH(QString, later);
        QFETCH(QString, expected);
        const auto news = [](const QString& text) {
            // The second branch spells out the optional type so that nullopt can convert to it; a
            // bare QString would give the two branches no common type.
            return text == "-" ? std::nullopt : std::optional<QString>(text);
        };
        // Plans stay raw at this stage: max comes back as max, not Max. Comparing optionals also
        // keeps an empty text distinct from no value.
        QCOMPARE(laterPlan(news(earlier), news(later)), news(expected));
    }
};

QTEST_GUILESS_MAIN(TestPlanTable)
#include "tst_plantable.moc"
