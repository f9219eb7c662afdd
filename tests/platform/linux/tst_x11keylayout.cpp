#include "KeyLayoutRows.h"
#include "platform/linux/X11KeyLayout.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <linux/input-event-codes.h>

namespace {

// Sets the X server's layout, as a desktop does when the user switches it.
bool setLayout(const QString& layout) {
    return QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout}) == 0;
}

}  // namespace

class TestX11KeyLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty()) {
            QSKIP("setxkbmap (x11-xkb-utils, which Xvfb brings) is missing");
        }
    }
    void cleanupTestCase() { setLayout(QStringLiteral("us")); }

    // Each key by the layout in use at the moment of asking: the character it types (keys that
    // type none have no label) and its keysym's name, which the desktop portal takes.
    void namesKeysByTheLayoutInUse_data() { addKeyLayoutRows(); }
    void namesKeysByTheLayoutInUse() {
        QFETCH(QString, layout);
        QFETCH(int, key);
        QFETCH(QString, label);
        QFETCH(QString, keysym);
        const auto names = X11KeyLayout::create();
        QVERIFY(names);
        QVERIFY(setLayout(layout));
        QCOMPARE(names->keyLabel(key), label);
        QCOMPARE(names->keysymName(key), keysym);
    }
};

QTEST_MAIN(TestX11KeyLayout)
#include "tst_x11keylayout.moc"
