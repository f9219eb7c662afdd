#pragma once

#include <QTest>

// The rows of a test that runs in both looks: a bool column "dark".
inline void addLookRows() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}
