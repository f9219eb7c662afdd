#include "TestRun.h"
#include "platform/linux/SecretServiceStore.h"
#include "signin/OAuthLoginKeyring.h"

#include <QProcess>
#include <QTest>

namespace {

// How many items secret-tool finds for our service and the account, with QtKeychain's
// attributes.
int itemsFor(const QString& account) {
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"),
                OAuthLoginKeyring::kService, QStringLiteral("user"), account});
    tool.waitForFinished();
    const QByteArray out = tool.readAllStandardOutput() + tool.readAllStandardError();
    return static_cast<int>(out.count("\nlabel = ") + (out.startsWith("label = ") ? 1 : 0));
}

}  // namespace

// Our sign-ins in a real (private, unlocked) GNOME Keyring.
class TestOAuthLoginKeyring : public QObject {
    Q_OBJECT

private slots:
    void roundTrip() {
        using Status = SecretStore::ReadOutcome::Status;
        SecretServiceStore secrets;
        OAuthLoginKeyring keyring(secrets);
        QCOMPARE(runTask(keyring.load("codex")).status, Status::missing);

        const QDateTime expiry = QDateTime::fromSecsSinceEpoch(1'900'000'000, Qt::UTC);
        OAuthLogin login{"access-1", "refresh-1", expiry, QString("acct"), QString("pro")};
        QVERIFY(runTask(keyring.save("codex", login)));
        login.access = "access-2";
        QVERIFY(runTask(keyring.save("codex", login)));
        QCOMPARE(itemsFor("codex"), 1);

        const OAuthLoginKeyring::Loaded loaded = runTask(keyring.load("codex"));
        QCOMPARE(loaded.status, Status::found);
        QCOMPARE(loaded.login, login);
        QCOMPARE(runTask(keyring.load("claude")).status, Status::missing);

        QVERIFY(runTask(keyring.remove("codex")));
        QCOMPARE(runTask(keyring.load("codex")).status, Status::missing);
        QCOMPARE(itemsFor("codex"), 0);
    }
};

QTEST_GUILESS_MAIN(TestOAuthLoginKeyring)
#include "tst_oauthloginkeyring.moc"
