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
        // A second tree, empty: its removal later tells when the watcher has read what came
        // before it.
        const QString other = dir.path() + QStringLiteral("/.codex/sessions");
        QVERIFY(QDir().mkpath(other));
        InotifyFolderWatcher watcher;
        int activity = 0;
        QVERIFY(watcher.start({root, other}, [&] { ++activity; }));
        QCOMPARE(watcher.watchedFolders(), 2);

        // A project folder with a subfolder made at once: both are watched.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/project/sub")));
        QTRY_VERIFY(activity > 0);
        QTRY_COMPARE(watcher.watchedFolders(), 4);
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
        // One queue holds the events of every watch in order: once the removal of the other
        // root (no change of what it holds) has dropped its watch, the read's events, had there
        // been any, have been seen.
        QVERIFY(QDir().rmdir(other));
        QTRY_COMPARE(watcher.watchedFolders(), 3);
        QCOMPARE(activity, 0);
    }
};

QTEST_GUILESS_MAIN(TestInotifyFolderWatcher)
#include "tst_inotifyfolderwatcher.moc"
