#include "platform/linux/XdgWorkspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The sign-ins open the browser through the desktop's opener, xdg-open, and hear when it finds
// no browser after it has started. A stand-in xdg-open first on PATH plays the desktop.
class TestXdgWorkspace : public QObject {
    Q_OBJECT

private slots:
    void theOpenersVerdictIsHeard_data() {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("noBrowser");
        QTest::newRow("a browser took the address") << 0 << false;
        QTest::newRow("no browser is set up") << 3 << true;
        QTest::newRow("the browser refused it") << 4 << true;
    }
    void theOpenersVerdictIsHeard() {
        QFETCH(int, exitCode);
        QFETCH(bool, noBrowser);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString seen = bin.filePath(QStringLiteral("seen"));
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' "
                                    "'%1'\nexit %2\n")
                         .arg(seen)
                         .arg(exitCode)
                         .toUtf8());
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);

        XdgWorkspace workspace;
        int calls = 0;
        const QUrl address(QStringLiteral("http://127.0.0.1:9/sign in?state=a&b=%2F"));
        // Goes with the callback: the workspace lets go of it once the opener has ended and its
        // process object is gone, and from then on no call can come.
        auto token = std::make_shared<int>();
        const std::weak_ptr<int> held = token;
        QVERIFY(workspace.openUrlAndWatch(address, [&calls, token] { ++calls; }));
        token.reset();
        qputenv("PATH", path);
        QTRY_VERIFY(QFile::exists(seen));
        QFile written(seen);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), address.toEncoded());
        QTRY_VERIFY(held.expired());
        QCOMPARE(calls, noBrowser ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestXdgWorkspace)
#include "tst_xdgworkspace.moc"
