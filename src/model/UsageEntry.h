#pragma once

#include "model/UsageKey.h"

#include <QDateTime>
#include <QString>

// One model call read from a tool's local session log.
struct UsageEntry {
    UsageKey key;  // de-duplication key chosen by the parser
    QDateTime date;
    QString model;
    qint64 input = 0;
    qint64 output = 0;
    qint64 cacheWrite = 0;
    qint64 cacheRead = 0;

    friend bool operator==(const UsageEntry&, const UsageEntry&) = default;
};
