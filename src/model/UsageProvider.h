#pragma once

#include "model/UsageEntry.h"

#include <QList>
#include <QString>

#include <optional>

// The local-log side of one tool. Limits are never read through it.
class UsageProvider {
public:
    virtual ~UsageProvider() = default;
    virtual QString id() const = 0;
    virtual QString name() const = 0;
    // The logged calls since `cutoff`, or nothing when the tool keeps no local logs.
    // May block on file I/O: called off the main thread, one provider at a time.
    virtual std::optional<QList<UsageEntry>> entries(const QDateTime& cutoff) = 0;
};

// A tool whose limits come only from elsewhere and that keeps no logs we read.
class NoLogsProvider : public UsageProvider {
public:
    NoLogsProvider(QString id, QString name) : id_(std::move(id)), name_(std::move(name)) {}
    QString id() const override { return id_; }
    QString name() const override { return name_; }
    std::optional<QList<UsageEntry>> entries(const QDateTime&) override { return std::nullopt; }

private:
    QString id_;
    QString name_;
};

class GrokProvider final : public NoLogsProvider {
public:
    GrokProvider() : NoLogsProvider(QStringLiteral("grok"), QStringLiteral("Grok")) {}
};

class CursorProvider final : public NoLogsProvider {
public:
    CursorProvider() : NoLogsProvider(QStringLiteral("cursor"), QStringLiteral("Cursor")) {}
};
