#include "platform/linux/InotifyFolderWatcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestInotifyFolderWatcher : public QObject {
    Q_OBJECT

private slots:
    void followsNewSubfoldersButNotLinkLoops() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.path() + QStringLiteral("/.claude/projects");
        QVERIFY(QDir().mkpath(root));
        QVERIFY(::symlink("..", QFile::encodeName(root + QStringLiteral("/loop")).constData()) ==
                0);
        InotifyFolderWatcher watcher;
        int activity = 0;
        QVERIFY(watcher.start({root}, [&] { ++activity; }));
        QCOMPARE(watcher.watchedFolders(), 1);

        // A project folder with a subfolder made at once: both are watched.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/project/sub")));
        QTRY_VERIFY(activity > 0);
        QTRY_COMPARE(watcher.watchedFolders(), 3);
        activity = 0;
        QFile file(root + QStringLiteral("/project/sub/session.jsonl"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}\n");
        file.close();
        QTRY_VERIFY(activity > 0);

        // Reading is not a change.
        activity = 0;
        QVERIFY(file.open(QIODevice::ReadOnly));
        file.readAll();
        file.close();
        QTest::qWait(200);
        QCOMPARE(activity, 0);
    }
};

QTEST_GUILESS_MAIN(TestInotifyFolderWatcher)
#include "tst_inotifyfolderwatcher.moc"
