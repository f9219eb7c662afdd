#include "KeyLayoutRows.h"
#include "X11LayoutSwitch.h"
#include "platform/linux/X11KeyLayout.h"

#include <QStandardPaths>
#include <QtTest>

#include <linux/input-event-codes.h>

using X11LayoutSwitch::lockGroup;
using X11LayoutSwitch::setLayouts;

class TestX11KeyLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty()) {
            QSKIP("setxkbmap (x11-xkb-utils, which Xvfb brings) is missing");
        }
    }
    void cleanup() {
        setLayouts(QStringLiteral("us"));
        lockGroup(0);
    }

    // Each key by the layout in use at the moment of asking: the character it types (keys that
    // type none have no label) and its keysym's name, which the desktop portal takes.
    void namesKeysByTheLayoutInUse_data() { addKeyLayoutRows(); }
    void namesKeysByTheLayoutInUse() {
        QFETCH(QString, layout);
        QFETCH(int, group);
        QFETCH(int, key);
        QFETCH(QString, label);
        QFETCH(QString, keysym);
        const auto names = X11KeyLayout::create();
        QVERIFY(names);
        QVERIFY(setLayouts(layout));
        QVERIFY(lockGroup(group));
        QCOMPARE(names->keyLabel(key), label);
        QCOMPARE(names->keysymName(key), keysym);
    }

    // The server tells of a switch to another layout of the keymap, and of a new keymap: each is
    // announced, and by then the keys have their new names.
    void announcesASwitchOfLayout_data() {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("switchedLayouts");
        QTest::addColumn<int>("switchedGroup");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("us,de: to German") << "us,de" << 0 << "us,de" << 1 << "y"
                                          << "z";
        QTest::newRow("us,de: back to US") << "us,de" << 1 << "us,de" << 0 << "z"
                                           << "y";
        QTest::newRow("another keymap") << "us" << 0 << "de" << 0 << "y"
                                        << "z";
    }
    void announcesASwitchOfLayout() {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        QFETCH(QString, switchedLayouts);
        QFETCH(int, switchedGroup);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QVERIFY(setLayouts(layouts));
        QVERIFY(lockGroup(group));
        const auto names = X11KeyLayout::create();
        QVERIFY(names);
        QCOMPARE(names->keyLabel(KEY_Y), before);
        // What the Y key was called at each announcement.
        QStringList heard;
        connect(names.get(), &X11KeyLayout::keymapChanged, this,
                [&] { heard.append(names->keyLabel(KEY_Y)); });
        if (switchedLayouts != layouts) {
            QVERIFY(setLayouts(switchedLayouts));
        }
        QVERIFY(lockGroup(switchedGroup));
        QTRY_VERIFY2(heard.contains(after), qPrintable(heard.join(QLatin1Char(','))));
    }
};

QTEST_MAIN(TestX11KeyLayout)
#include "tst_x11keylayout.moc"
