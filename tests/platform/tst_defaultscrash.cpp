#include "platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

// A record is complete when it holds exactly the items its round says it should.
bool recordIsComplete(const QJsonObject& record) {
    const qint64 round = qint64(record.value("round").toDouble(-1));
    const QJsonArray items = record.value("items").toArray();
    if (round < 1 || items.size() != 200 + round % 3000) {
        return false;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).toString() != QStringLiteral("item-%1-%2").arg(round).arg(i)) {
            return false;
        }
    }
    return true;
}

}  // namespace

class TestDefaultsCrash : public QObject {
    Q_OBJECT

private slots:
    // A process killed while it writes settings never leaves a file that cannot be read: the
    // file always holds a complete value written earlier, and no value goes backwards. The
    // copies the kills left mid-write are gone once the next start has written the settings.
    void aKilledWriterLeavesACompleteFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("random seed %u", seed);

        qint64 lastRound = 0;
        for (int kill = 0; kill < 8; ++kill) {
            QProcess writer;
            writer.start(QStringLiteral(MW_DEFAULTS_WRITER), {path});
            QVERIFY(writer.waitForStarted());
            QVERIFY2(writer.waitForReadyRead(30000), "the writer never finished a first round");
            QThread::usleep(random.bounded(50000));
            QCOMPARE(::kill(pid_t(writer.processId()), SIGKILL), 0);
            QVERIFY(writer.waitForFinished(30000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
            QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
            QVERIFY(document.isObject());

            const QJsonObject record = document.object().value("record").toObject();
            QVERIFY(recordIsComplete(record));
            const qint64 round = Defaults(path).integer("round").value_or(-1);
            // The record of a round is written before its number.
            const qint64 recordRound = qint64(record.value("round").toDouble());
            QVERIFY(recordRound == round || recordRound == round + 1);
            QVERIFY(round >= lastRound);
            lastRound = round;
        }
        QVERIFY(lastRound > 0);

        Defaults(path).setBoolean("started again", true);
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"suite.json"});
    }

    // Log-out sends SIGTERM, Ctrl+C SIGINT: changes still waiting for their write reach the file,
    // and the process ends as a normal exit.
    void aSignalledProcessWritesWhatWasWaiting_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void aSignalledProcessWritesWhatWasWaiting() {
        QFETCH(int, signalNumber);
        QTemporaryDir dir;
        const QString path = dir.filePath("suite.json");
        QProcess holder;
        holder.start(QStringLiteral(MW_DEFAULTS_WRITER), {"--hold", path});
        QVERIFY(holder.waitForReadyRead(30000));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(::kill(pid_t(holder.processId()), signalNumber), 0);
        QVERIFY(holder.waitForFinished(30000));
        QCOMPARE(holder.exitStatus(), QProcess::NormalExit);
        QCOMPARE(holder.exitCode(), 0);
        QCOMPARE(Defaults(path).integer("held"), 1);
    }
};

QTEST_GUILESS_MAIN(TestDefaultsCrash)
#include "tst_defaultscrash.moc"
