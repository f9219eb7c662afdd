#pragma once

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Anonymous daily counters of read outcomes.
class Diagnostics {
public:
    enum class FailureKind { login, rate, check, timeout, changed };

    virtual ~Diagnostics() = default;
    // Counts one outcome of one tool: success when `failure` is absent.
    virtual void record(const QString& toolId, std::optional<FailureKind> failure) = 0;
    // Sends the day's report when sharing is on and one is due. Never fails.
    virtual QCoro::Task<> uploadIfDue(QSet<QString> connected) = 0;

    // The failure kind of an error text, by its words.
    static FailureKind errorKind(const std::optional<QString>& text, bool loginFailure);
    static QString word(FailureKind kind);
};
