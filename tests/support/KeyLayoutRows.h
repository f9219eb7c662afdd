#pragma once

#include <QTest>

#include <linux/input-event-codes.h>

// Keys whose names differ between layouts, and one that types nothing: the layouts of the
// keymap ("us,de": two), the one of them in use (0: the first), the key's code, the character
// it types and its keysym's name (which the desktop portal takes).
inline void addKeyLayoutRows() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("keysym");
    QTest::newRow("us U") << "us" << 0 << KEY_U << "u"
                          << "u";
    QTest::newRow("us Y") << "us" << 0 << KEY_Y << "y"
                          << "y";
    QTest::newRow("German Y key") << "de" << 0 << KEY_Y << "z"
                                  << "z";
    QTest::newRow("German Z key") << "de" << 0 << KEY_Z << "y"
                                  << "y";
    QTest::newRow("German semicolon key")
        << "de" << 0 << KEY_SEMICOLON << QString::fromUtf8("ö") << "odiaeresis";
    QTest::newRow("French A key") << "fr" << 0 << KEY_Q << "a"
                                  << "a";
    QTest::newRow("Escape") << "de" << 0 << KEY_ESC << ""
                            << "Escape";
    // Two layouts: the keys are named by the one in use, not the first.
    QTest::newRow("us,de in US: Y key") << "us,de" << 0 << KEY_Y << "y"
                                        << "y";
    QTest::newRow("us,de in German: Y key") << "us,de" << 1 << KEY_Y << "z"
                                            << "z";
    QTest::newRow("us,de in German: Z key") << "us,de" << 1 << KEY_Z << "y"
                                            << "y";
    QTest::newRow("us,de in German: semicolon key")
        << "us,de" << 1 << KEY_SEMICOLON << QString::fromUtf8("ö") << "odiaeresis";
    QTest::newRow("de,us in US: Y key") << "de,us" << 1 << KEY_Y << "y"
                                        << "y";
}
