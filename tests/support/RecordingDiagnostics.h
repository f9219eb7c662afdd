#pragma once

#include "services/Diagnostics.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>

// Keeps every outcome and upload; logs "diagnostics upload" to the shared log.
class RecordingDiagnostics final : public Diagnostics {
public:
    using Outcome = QPair<QString, std::optional<FailureKind>>;
    explicit RecordingDiagnostics(QStringList& log) : log_(log) {}
    void record(const QString& toolId, std::optional<FailureKind> failure) override;
    QCoro::Task<> uploadIfDue(QSet<QString> connected) override;

    // "claude ok", "codex timeout", ... in call order.
    QStringList outcomes;
    QList<QSet<QString>> uploads;

private:
    QStringList& log_;
};
