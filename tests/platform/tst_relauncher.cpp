#include "platform/ProcessRelauncher.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestRelauncher : public QObject {
    Q_OBJECT

private slots:
    // What main() does once the event loop has ended: start the requested program, or report
    // that it could not, so the installed application is left for the user to start.
    void runsWhatWasRequested_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("started");
        QTest::newRow("program") << "script" << true;
        QTest::newRow("program missing") << "missing" << false;
        QTest::newRow("nothing requested") << QString() << false;
    }
    void runsWhatWasRequested() {
        QFETCH(QString, request);
        QFETCH(bool, started);
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("started"));
        const QString script = dir.filePath(QStringLiteral("app"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho \"$1\" > \"$2\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        ProcessRelauncher relauncher;
        if (request == "script") {
            relauncher.request(script, {QStringLiteral("again"), marker});
        } else if (request == "missing") {
            relauncher.request(dir.filePath(QStringLiteral("gone")), {});
        }
        QCOMPARE(relauncher.runPending(), started);
        QVERIFY(!relauncher.pending());
        if (started) {
            const auto written = [&marker] {
                QFile file(marker);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            };
            QTRY_COMPARE(written(), QByteArray("again\n"));
        }
    }

    // The new instance is started only once the old one's life is over and everything it
    // built is gone; a life that asked for nothing starts nothing.
    void startsOnlyAfterTheLifeIsOver_data() {
        QTest::addColumn<bool>("asked");
        QTest::newRow("relaunch asked") << true;
        QTest::newRow("plain quit") << false;
    }
    void startsOnlyAfterTheLifeIsOver() {
        QFETCH(bool, asked);
        QStringList events;
        struct Service {
            QStringList& events;
            ~Service() { events.append(QStringLiteral("torn down")); }
        };
        const bool started = ProcessRelauncher::afterLife(
            [&events, asked]() -> std::optional<RelaunchRequest> {
                Service service{events};
                ProcessRelauncher relauncher;
                if (asked) {
                    relauncher.request(QStringLiteral("/opt/app"), {});
                }
                events.append(QStringLiteral("loop ended"));
                return relauncher.take();
            },
            [&events](const RelaunchRequest& request) {
                events.append(QStringLiteral("started ") + request.program);
                return true;
            });
        QCOMPARE(started, asked);
        QStringList expected{"loop ended", "torn down"};
        if (asked) {
            expected.append("started /opt/app");
        }
        QCOMPARE(events, expected);
    }
};

QTEST_GUILESS_MAIN(TestRelauncher)
#include "tst_relauncher.moc"
