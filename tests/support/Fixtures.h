#pragma once

#include <QByteArray>
#include <QString>

// A recorded answer or file of a tool, by its path below tests/fixtures: "<tool>/<endpoint>.json"
// (for example "codex/wham-usage.json"). A fixture that can't be read stops the test program, so
// no test passes on an empty answer by mistake.
QByteArray fixture(const QString& path);
