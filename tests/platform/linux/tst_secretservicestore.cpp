/*
 * Checks SecretServiceStore against a running keyring: its own items written, read and removed,
 * items that secret-tool stored, and how a locked keyring is reported. Store calls are tasks that
 * runTask carries to their result, while the helpers talk to the keyring from outside the store.
 * The tests share one keyring and Qt Test runs them in the order they are declared, so a test that
 * needs it unlocked must stand before the last one.
 */
#include "TestRun.h"
#include "platform/linux/SecretServiceStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QTest>

namespace {

// Stores an item the way another program would, with secret-tool (no QtKeychain involved).
bool storeForeignItem(const QString& label, const QStringList& attributes, const QByteArray& data) {
    // The attributes are alternating names and values, as secret-tool expects them after the
    // label. False means that the tool couldn't start, didn't finish in time or reported failure.
    QProcess tool;
    tool.start(
        QStringLiteral("secret-tool"),
        QStringList{QStringLiteral("store"), QStringLiteral("--label=") + label} + attributes);
    if (!tool.waitForStarted()) {
        return false;
    }
    tool.write(data);
    // secret-tool reads the secret from standard input up to its end; without closing the channel
    // it would go on waiting.
    tool.closeWriteChannel();
    return tool.waitForFinished() && tool.exitCode() == 0;
}

// Locking needs no prompt. The keyring daemon is another process, so a blocking call is safe.
bool lockLoginKeyring() {
    QDBusMessage lock = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    // Lock takes an array of object paths, hence a list even for one collection.
    lock << QVariant::fromValue(QList<QDBusObjectPath>{
        QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(lock);
    // An error reply or no reply at all gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

// Runs against a private, unlocked GNOME Keyring on a private session bus.
class TestSecretServiceStore : public QObject {
    Q_OBJECT

private slots:
    void keepsOurOwnItems() {
        SecretServiceStore store;
        const QString service = QStringLiteral("meterwick-test");
        using Status = SecretStore::ReadOutcome::Status;
        const auto read = [&](const QString& account, SecretStore::Unlock unlock) {
            return runTask(store.read(service, account, unlock));
        };
        // With the keyring unlocked, both modes must behave alike. Each pass ends with alice
        // removed, so the second starts from the same state as the first.
        for (const SecretStore::Unlock unlock :
             {SecretStore::Unlock::mayAsk, SecretStore::Unlock::never}) {
            // The length of 7 keeps the zero byte and what follows; without it the array would end
            // after "one".
            QVERIFY(runTask(store.write(service, "alice", QByteArray("one\0two", 7))));
            QCOMPARE(read("alice", unlock).status, Status::found);
            QCOMPARE(read("alice", unlock).data, QByteArray("one\0two", 7));
            QCOMPARE(read("bob", unlock).status, Status::missing);

            // A second write to the same account replaces the value.
            QVERIFY(runTask(store.write(service, "alice", "three")));
            QCOMPARE(read("alice", unlock).data, QByteArray("three"));

            QVERIFY(runTask(store.remove(service, "alice")));
            QCOMPARE(read("alice", unlock).status, Status::missing);
            // Removing an item that is already gone still counts as success.
            QVERIFY(runTask(store.remove(service, "alice")));
        }
    }

    void findsOtherProgramsItemsWithoutAnAccount() {
        SecretServiceStore store;
        // The label differs from the name searched for below, so only the service attribute can
        // match. The next item has no service attribute and can be found only by its label.
        QVERIFY(storeForeignItem("Some label", {"service", "Tool one", "account", "someone"},
                                 R"({"token":"by-attribute"})"));
        QVERIFY(storeForeignItem("Tool two", {"application", "tool-two"}, "by-label"));

        QCOMPARE(runTask(store.find("Tool one", SecretStore::Unlock::never)),
                 QByteArray(R"({"token":"by-attribute"})"));
        QCOMPARE(runTask(store.find("Tool two", SecretStore::Unlock::never)),
                 QByteArray("by-label"));
        // "Some" is just the start of the label "Some label": part of a label is no match.
        QVERIFY(!runTask(store.find("Some", SecretStore::Unlock::never)));
        QVERIFY(!runTask(store.find("No such tool", SecretStore::Unlock::mayAsk)));
    }

    // The README tells users to store the cloud account token this way.
    void readsTheCloudTokenStoredWithSecretTool() {
        SecretServiceStore store;
        // These attributes must agree with what read() looks up: "server" holds its service
        // argument and "user" its account. If either side changes, tokens stored by hand are no
        // longer found.
        QVERIFY(storeForeignItem(
            "Meterwick cloud account",
            {"xdg:schema", "org.qt.keychain", "server", "com.dalvorne.quorbit.cloud", "user",
             "webAuthToken", "type", "plaintext"},
            "token+from/the=service"));
        const SecretStore::ReadOutcome read = runTask(
            store.read("com.dalvorne.quorbit.cloud", "webAuthToken", SecretStore::Unlock::never));
        QVERIFY(read.found());
        QCOMPARE(read.data, QByteArray("token+from/the=service"));
    }

    // Last: it leaves the keyring locked.
    void aLockedKeyringIsNeverOpenedUnasked() {
        SecretServiceStore store;
        QVERIFY(storeForeignItem("Locked tool", {"service", "Locked tool"}, "secret"));
        // Finding the item while the keyring is open shows that the empty result after locking
        // comes from the lock, not from a failed search.
        QCOMPARE(runTask(store.find("Locked tool", SecretStore::Unlock::never)),
                 QByteArray("secret"));
        QVERIFY(runTask(store.write("meterwick-test", "carol", "kept")));
        QVERIFY(lockLoginKeyring());
        // find() has no status to give, so a locked item looks the same as none; read() below does
        // tell them apart.
        QVERIFY(!runTask(store.find("Locked tool", SecretStore::Unlock::never)));

        // Our own item in a locked keyring is "ask later", never "no such item".
        const auto locked =
            runTask(store.read("meterwick-test", "carol", SecretStore::Unlock::never));
        QCOMPARE(locked.status, SecretStore::ReadOutcome::Status::unavailable);
    }
};

QTEST_GUILESS_MAIN(TestSecretServiceStore)
#include "tst_secretservicestore.moc"
