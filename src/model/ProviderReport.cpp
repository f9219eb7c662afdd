#include "model/ProviderReport.h"

#include "model/UsageEntry.h"
#include "model/UsageProvider.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kWeekMs = 604800LL * 1000;
constexpr qint64 kBlockMs = 18000LL * 1000;

// The start of the local clock hour that holds `date`. Works for zones with half-hour offsets
// because it goes through local time rather than rounding the UTC value.
qint64 startOfLocalHourMs(const QDateTime& date) {
    const QDateTime local = date.toLocalTime();
    const QDateTime hour(local.date(), QTime(local.time().hour(), 0), Qt::LocalTime);
    if (!hour.isValid()) {
        return date.toMSecsSinceEpoch();
    }
    return hour.toMSecsSinceEpoch();
}

// Token counts come from log files we do not control: a sum that would leave the 64-bit range
// stops at its edge instead of overflowing (undefined behaviour).
qint64 plus(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return sum;
}

qint64 totalOf(const UsageEntry& entry) {
    return plus(plus(plus(entry.input, entry.output), entry.cacheWrite), entry.cacheRead);
}

void add(UsageSummary& summary, qint64 total, qint64 output) {
    summary.tokens = plus(summary.tokens, total);
    summary.output = plus(summary.output, output);
    summary.messages = plus(summary.messages, 1);
}

}  // namespace

ProviderReport ProviderReport::fromEntries(UsageProvider& provider, const QDateTime& now) {
    ProviderReport report;
    report.id = provider.id();
    report.name = provider.name();
    report.tokensLoaded = true;

    const QDateTime cutoff = now.addMSecs(-kWeekMs);
    const std::optional<QList<UsageEntry>> entries = provider.entries(cutoff);
    if (!entries) {
        report.available = false;
        return report;
    }
    report.available = true;

    // Sort indices by time instead of copying the entries: the logs can hold many thousand calls.
    struct Timed {
        qint64 ms;
        qsizetype index;
    };
    std::vector<Timed> order;
    order.reserve(entries->size());
    for (qsizetype i = 0; i < entries->size(); ++i) {
        order.push_back({entries->at(i).date.toMSecsSinceEpoch(), i});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Timed& a, const Timed& b) { return a.ms < b.ms; });

    const QDateTime localNow = now.toLocalTime();
    // startOfDay, not midnight: where a clock change skips midnight the day starts at 01:00.
    const qint64 dayStartMs = localNow.date().startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    std::optional<qint64> blockStart;
    QHash<QString, qint64> perModel;
    QStringList modelOrder;

    for (const Timed& timed : order) {
        const UsageEntry& entry = entries->at(timed.index);
        const qint64 total = totalOf(entry);
        add(report.week, total, entry.output);
        auto it = perModel.find(entry.model);
        if (it == perModel.end()) {
            perModel.insert(entry.model, total);
            modelOrder.append(entry.model);
        } else {
            *it = plus(*it, total);
        }
        if (timed.ms >= dayStartMs) {
            add(report.today, total, entry.output);
        }
        if (!blockStart || timed.ms >= *blockStart + kBlockMs) {
            blockStart = startOfLocalHourMs(entry.date);
        }
    }

    const qint64 nowMs = now.toMSecsSinceEpoch();
    if (blockStart && nowMs < *blockStart + kBlockMs) {
        report.sessionStart = QDateTime::fromMSecsSinceEpoch(*blockStart, Qt::UTC);
        for (const Timed& timed : order) {
            if (timed.ms >= *blockStart) {
                const UsageEntry& entry = entries->at(timed.index);
                add(report.session, totalOf(entry), entry.output);
            }
        }
    }

    for (const QString& model : modelOrder) {
        report.byModel.append({model, perModel.value(model)});
    }
    std::stable_sort(report.byModel.begin(), report.byModel.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return report;
}
