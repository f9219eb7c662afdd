#include "model/ProviderReport.h"

#include "model/UsageEntry.h"
#include "model/UsageProvider.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

constexpr qint64 kWeekMs = 604800LL * 1000;
constexpr qint64 kBlockMs = 18000LL * 1000;

// The start of the local clock hour that holds `date`: the entry less its local minutes,
// seconds and milliseconds. Works for zones with half-hour offsets, and in the hour a clock
// change repeats, where building the local time 'hh:00' back would pick the wrong pass.
qint64 startOfLocalHourMs(const QDateTime& date) {
    const QTime local = date.toLocalTime().time();
    return date.toMSecsSinceEpoch() -
           ((qint64(local.minute()) * 60 + local.second()) * 1000 + local.msec());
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

    // Sort indices by time instead of copying the entries: the logs can hold many thousand
    // calls. Ordering by (time, index) is the stable order and sorts in place; the buffer is
    // kept per thread, as fresh memory costs a page fault per page on every refresh.
    struct Timed {
        qint64 ms;
        qsizetype index;
    };
    thread_local std::vector<Timed> order;
    order.clear();
    order.reserve(size_t(entries->size()));
    for (qsizetype i = 0; i < entries->size(); ++i) {
        order.push_back({entries->at(i).date.toMSecsSinceEpoch(), i});
    }
    std::sort(order.begin(), order.end(), [](const Timed& a, const Timed& b) {
        return a.ms != b.ms ? a.ms < b.ms : a.index < b.index;
    });

    const QDateTime localNow = now.toLocalTime();
    // startOfDay, not midnight: where a clock change skips midnight the day starts at 01:00.
    const qint64 dayStartMs = localNow.date().startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    std::optional<qint64> blockStart;
    // Per-model totals in order of first use. Readers share one string per model name, so the
    // last few strings' data pointers find most models without hashing the name.
    QList<QPair<QString, qint64>>& perModel = report.byModel;
    QHash<QString, qsizetype> modelIndex;
    struct Recent {
        const QChar* data = nullptr;
        qsizetype index = -1;
    };
    std::array<Recent, 4> recent{};
    auto modelSlot = [&](const QString& model) -> qint64& {
        for (const Recent& seen : recent) {
            if (seen.data == model.constData() && seen.index >= 0 &&
                perModel[seen.index].first.size() == model.size()) {
                return perModel[seen.index].second;
            }
        }
        auto it = modelIndex.constFind(model);
        qsizetype index;
        if (it == modelIndex.constEnd()) {
            index = perModel.size();
            perModel.append({model, 0});
            modelIndex.insert(model, index);
        } else {
            index = *it;
        }
        std::rotate(recent.begin(), recent.end() - 1, recent.end());
        recent[0] = {model.constData(), index};
        return perModel[index].second;
    };

    for (const Timed& timed : order) {
        const UsageEntry& entry = entries->at(timed.index);
        const qint64 total = totalOf(entry);
        add(report.week, total, entry.output);
        qint64& modelTotal = modelSlot(entry.model);
        modelTotal = plus(modelTotal, total);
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

    std::stable_sort(report.byModel.begin(), report.byModel.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return report;
}

std::optional<LimitBar> ProviderReport::sessionBar() const {
    for (const LimitBar& bar : limits) {
        if (bar.id == QLatin1String("five_hour") || bar.id == QLatin1String("primary")) {
            return bar;
        }
    }
    if (limits.isEmpty()) {
        return std::nullopt;
    }
    return limits.constFirst();
}
