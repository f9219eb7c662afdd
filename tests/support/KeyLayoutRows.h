#pragma once

#include <QTest>

#include <linux/input-event-codes.h>

// Keys whose names differ between layouts, and one that types nothing: the layout, the key's
// code, the character it types and its keysym's name (which the desktop portal takes).
inline void addKeyLayoutRows() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("keysym");
    QTest::newRow("us U") << "us" << KEY_U << "u"
                          << "u";
    QTest::newRow("us Y") << "us" << KEY_Y << "y"
                          << "y";
    QTest::newRow("German Y key") << "de" << KEY_Y << "z"
                                  << "z";
    QTest::newRow("German Z key") << "de" << KEY_Z << "y"
                                  << "y";
    QTest::newRow("German semicolon key")
        << "de" << KEY_SEMICOLON << QString::fromUtf8("ö") << "odiaeresis";
    QTest::newRow("French A key") << "fr" << KEY_Q << "a"
                                  << "a";
    QTest::newRow("Escape") << "de" << KEY_ESC << ""
                            << "Escape";
}
