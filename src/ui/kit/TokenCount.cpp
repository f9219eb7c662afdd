/*
 * Tries the units from the largest down and divides by the first one reached; negative counts fall
 * through to plain digits.
 */
#include "ui/kit/TokenCount.h"

QString formatTokenCount(qint64 count) {
    if (count >= 1'000'000'000) {
        return QString::asprintf("%.1fB", double(count) / 1e9);
    }
    if (count >= 1'000'000) {
        return QString::asprintf("%.1fM", double(count) / 1e6);
    }
    if (count >= 1'000) {
        return QString::asprintf("%.0fK", double(count) / 1e3);
    }
    return QString::number(count);
}
