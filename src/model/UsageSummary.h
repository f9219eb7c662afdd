#pragma once

#include <QtGlobal>

// Token totals of one period.
struct UsageSummary {
    qint64 tokens = 0;    // input + output + cache writes + cache reads
    qint64 output = 0;    // output tokens only
    qint64 messages = 0;  // logged model calls

    friend bool operator==(const UsageSummary&, const UsageSummary&) = default;
};
