// The browser engine's page processes (renderers) as the website readers leave them: none before
// a website is read, and none again once the last website is signed out.
#include "FakeSites.h"
#include "TestEnvironment.h"
#include "TestRun.h"
#include "platform/web/WebProfile.h"
#include "readers/DownloadedReaders.h"
#include "readers/web/WebReaders.h"
#include "readers/web/WebUsage.h"

#include <QDir>
#include <QFile>
#include <QMultiMap>
#include <QNetworkCookie>

#include <unistd.h>

namespace {

// The engine's own processes are children of this one (they stay until the engine ends with the
// process); the renderer of a page is started by one of them, so it is a grandchild.
int renderers() {
    QMultiMap<qint64, qint64> children;  // parent → child
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = name.toLongLong(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        if (!isPid || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid …": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1) {
            children.insert(fields.at(1).toLongLong(), pid);
        }
    }
    int count = 0;
    for (const qint64 child : children.values(::getpid())) {
        count += int(children.count(child));
    }
    return count;
}

}  // namespace

class TestWebRenderers : public QObject {
    Q_OBJECT

private slots:
    void lastLogOutEndsTheRenderers() {
        TestEnvironment world;
        FakeSites sites;
        sites.pointAt(*world.defaults);
        world.reopenDefaults();
        DownloadedReaders downloaded;
        WebReaders readers(*world.env, downloaded);
        QCOMPARE(renderers(), 0);

        // Two websites signed in, their pages loaded.
        WebUsage& grok = *readers.instance(QStringLiteral("grok"));
        WebUsage& codex = *readers.instance(QStringLiteral("codex"));
        runTask(grok.ensureLoaded());
        QNetworkCookie cookie("sso", "grok-session");
        cookie.setPath(QStringLiteral("/"));
        QVERIFY(runTask(readers.profile().setCookie(cookie, sites.grok.baseUrl(), 10)));
        runTask(codex.ensureLoaded());
        QVERIFY(grok.page().exists() && codex.page().exists());
        QTRY_VERIFY_WITH_TIMEOUT(renderers() > 0, 20000);

        // One signed out: the other's page goes on.
        runTask(grok.logOut());
        QVERIFY(!grok.page().exists());
        QVERIFY(codex.page().exists());
        QVERIFY(renderers() > 0);

        // The last one signed out: no renderer is left.
        runTask(codex.logOut());
        QVERIFY(!codex.page().exists());
        QTRY_COMPARE_WITH_TIMEOUT(renderers(), 0, 20000);
    }
};

MW_WEB_TEST_MAIN(TestWebRenderers)
#include "tst_webrenderers.moc"
