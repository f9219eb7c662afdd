/*
 * Keeps a short history per tool of how full its first limit bar was, and stores it as one JSON
 * value. The constructor loads that value into data_; record() then adds to data_, thins it and
 * writes it all back, while samples() answers from memory. Each sample carries the reset time of
 * its bar, which is how samples() tells one limit window from the next.
 */
#include "store/UsageHistory.h"

#include "platform/Clock.h"
#include "platform/DateCoding.h"
#include "platform/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

constexpr double kRepeatSeconds = 120;  // same percent this soon after the last: no new sample
constexpr double kKeepSeconds = 21600;  // six hours of samples per tool
constexpr double kWindowMatchSeconds = 120;

std::optional<UsageSample> sampleFromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const QJsonValue t = object.value(QStringLiteral("t"));
    const QJsonValue pct = object.value(QStringLiteral("pct"));
    const QJsonValue window = object.value(QStringLiteral("window"));
    if (!t.isDouble() || !pct.isDouble() || !window.isDouble()) {
        return std::nullopt;
    }
    const QDateTime date = DateCoding::fromReferenceSeconds(t.toDouble());
    if (!date.isValid()) {
        return std::nullopt;
    }
    return UsageSample{date, pct.toDouble(), window.toDouble()};
}

// `t` is written in reference seconds but `window` stays in the Unix seconds record() gave it, so
// the two numbers don't compare directly.
QJsonObject sampleToJson(const UsageSample& sample) {
    return QJsonObject{{QStringLiteral("t"), DateCoding::toReferenceSeconds(sample.t)},
                       {QStringLiteral("pct"), sample.pct},
                       {QStringLiteral("window"), sample.window}};
}

}  // namespace

UsageHistory::UsageHistory(Defaults& defaults, Clock& clock) : defaults_(defaults), clock_(clock) {
    load();
}

void UsageHistory::load() {
    const auto bytes = defaults_.data(kKey);
    if (!bytes) {
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject()) {
        return;
    }
    // Built aside and moved into data_ only at the end, so a return halfway leaves no partial
    // history.
    QMap<QString, QList<UsageSample>> loaded;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isArray()) {
            return;
        }
        QList<UsageSample> list;
        for (const QJsonValue& element : it->toArray()) {
            auto sample = sampleFromJson(element);
            // One bad sample makes the whole stored value unreadable: start empty.
            if (!sample) {
                return;
            }
            list.append(*sample);
        }
        loaded.insert(it.key(), list);
    }
    data_ = std::move(loaded);
}

void UsageHistory::record(const QList<ProviderReport>& reports) {
    const QDateTime now = clock_.now();
    for (const ProviderReport& report : reports) {
        if (report.limits.isEmpty()) {
            continue;
        }
        const LimitBar& bar = report.limits.first();
        // A percent without a number form can't be drawn or stored; recording it would block
        // every write of the history for six hours.
        if (!bar.resetsAt || !std::isfinite(bar.percent)) {
            continue;
        }
        // This is a copy, so leaving by `continue` changes nothing; the insert below puts it back.
        QList<UsageSample> samples = data_.value(report.id);
        if (!samples.isEmpty()) {
            const UsageSample& last = samples.last();
            // Both conditions must hold: after 40 % at 0 s, another 40 % at 90 s is skipped, but
            // 41 % at 90 s or 40 % at 120 s is kept.
            if (DateCoding::secondsBetween(last.t, now) < kRepeatSeconds &&
                last.pct == bar.percent) {
                continue;
            }
        }
        samples.append(UsageSample{now, bar.percent, DateCoding::toUnixSeconds(*bar.resetsAt)});
        // Old samples go only when the same tool gains a new one, so a tool that stops reporting
        // keeps its list. The sample just added has age zero and stays, as does one exactly six
        // hours old.
        samples.removeIf([&now](const UsageSample& sample) {
            return DateCoding::secondsBetween(sample.t, now) > kKeepSeconds;
        });
        data_.insert(report.id, samples);
    }
    // One write covers all the reports, and it runs even when none added a sample.
    write();
}

void UsageHistory::write() const {
    QJsonObject object;
    for (auto it = data_.begin(); it != data_.end(); ++it) {
        QJsonArray list;
        for (const UsageSample& sample : it.value()) {
            list.append(sampleToJson(sample));
        }
        object.insert(it.key(), list);
    }
    defaults_.setData(kKey, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QList<UsageSample> UsageHistory::samples(const QString& toolId,
                                         const std::optional<QDateTime>& resetsAt) const {
    if (!resetsAt) {
        return {};
    }
    const double window = DateCoding::toUnixSeconds(*resetsAt);
    QList<UsageSample> matching;
    for (const UsageSample& sample : data_.value(toolId)) {
        // The reset time reported for one window may shift a little between reads, so near values
        // count as the same: 90 seconds apart matches, 120 doesn't.
        if (std::fabs(sample.window - window) < kWindowMatchSeconds) {
            matching.append(sample);
        }
    }
    return matching;
}
