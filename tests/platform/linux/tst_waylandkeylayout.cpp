#include "KeyLayoutRows.h"
#include "platform/linux/WaylandKeyLayout.h"

#include <QProcess>
#include <QtTest>

#include <linux/input-event-codes.h>

#include <signal.h>

// The keys named by the keymap a Wayland compositor sends: a fake compositor in a process of its
// own offers a seat with a keyboard and the keymap of the layouts it is started with.
class TestWaylandKeyLayout : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        compositor_.kill();
        compositor_.waitForFinished();
    }

    void namesKeysByTheCompositorsKeymap_data() { addKeyLayoutRows(); }
    void namesKeysByTheCompositorsKeymap() {
        QFETCH(QString, layout);
        QFETCH(int, key);
        QFETCH(QString, label);
        QFETCH(QString, keysym);
        const auto names = start({layout});
        QVERIFY(names);
        QVERIFY(names->hasKeymap());
        QCOMPARE(names->keyLabel(key), label);
        QCOMPARE(names->keysymName(key), keysym);
    }

    // The compositor sends a new keymap when the user changes the layout.
    void followsANewKeymap() {
        const auto names = start({"us", "de"});
        QVERIFY(names);
        QSignalSpy changed(names.get(), &WaylandKeyLayout::keymapChanged);
        QCOMPARE(names->keyLabel(KEY_Y), QStringLiteral("y"));
        QCOMPARE(::kill(pid_t(compositor_.processId()), SIGUSR1), 0);
        QTRY_COMPARE(names->keyLabel(KEY_Y), QStringLiteral("z"));
        QCOMPARE(changed.size(), 1);
    }

    void noCompositor() { QVERIFY(!WaylandKeyLayout::connect(QStringLiteral("meterwick-none"))); }

private:
    std::unique_ptr<WaylandKeyLayout> start(const QStringList& layouts) {
        const QString socket = QStringLiteral("meterwick-seat-%1").arg(++sockets_);
        compositor_.setProcessChannelMode(QProcess::ForwardedChannels);
        compositor_.start(QStringLiteral(MW_FAKE_WAYLAND_SEAT), QStringList{socket} + layouts);
        if (!compositor_.waitForStarted()) {
            return nullptr;
        }
        // Connected once the compositor listens.
        std::unique_ptr<WaylandKeyLayout> names;
        (void)QTest::qWaitFor([&] {
            names = WaylandKeyLayout::connect(socket);
            return names != nullptr || compositor_.state() == QProcess::NotRunning;
        });
        return names;
    }

    QProcess compositor_;
    int sockets_ = 0;
};

QTEST_GUILESS_MAIN(TestWaylandKeyLayout)
#include "tst_waylandkeylayout.moc"
