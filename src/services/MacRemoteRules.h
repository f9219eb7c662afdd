#pragma once

#include "services/RemoteRules.h"

#include <QDateTime>
#include <QMap>

#include <optional>

class Clock;

// The application's remote rules. No rules record can be fetched yet, so nothing is ever switched
// off; the check keeps only its 600-second gate so that the fetch can be added behind it.
class MacRemoteRules final : public RemoteRules {
public:
    explicit MacRemoteRules(Clock& clock);

    QSet<QString> off() const override { return {}; }
    QCoro::Task<> check(bool force) override;
    QString message(const QString& toolId) const override;

    // When the last check went ahead; absent before the first.
    std::optional<QDateTime> lastFetch() const { return lastFetch_; }

private:
    Clock& clock_;
    std::optional<QDateTime> lastFetch_;
    QMap<QString, QString> messages_;
};
