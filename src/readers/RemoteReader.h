#pragma once

#include "model/LimitBar.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// A downloaded description of how to read one tool's usage JSON by dot paths. It is data only:
// its url, method and body are kept but never used to make a request.
struct RemoteReader {
    struct Bar {
        QString id;
        QString label;
        QString percent;  // dot path
        std::optional<double> scale;
        std::optional<bool> left;
        std::optional<QString> reset;    // dot path of the reset time
        std::optional<QString> resetIn;  // dot path of the seconds until the reset
        friend bool operator==(const Bar&, const Bar&) = default;
    };
    struct Output {
        QList<LimitBar> bars;  // never empty
        std::optional<QString> plan;
    };

    bool enabled = false;
    std::optional<QString> url;
    std::optional<QString> method;
    std::optional<QString> body;
    QList<Bar> bars;
    std::optional<QString> plan;  // dot path

    friend bool operator==(const RemoteReader&, const RemoteReader&) = default;

    static std::optional<RemoteReader> decode(const QJsonValue& value);
    QJsonObject toJson() const;

    // The bars (at least one) and plan read from `answer`, or nothing.
    std::optional<Output> apply(const QJsonValue& answer, const QDateTime& now) const;

    // The process-wide table, guarded by a lock and replaced only as a whole.
    static std::optional<RemoteReader> enabledReader(const QString& toolId);
    static void replaceReaders(const QMap<QString, RemoteReader>& readers);
};

// The value at a dot path ("a.0.b"), or nothing; JSON null counts as nothing.
std::optional<QJsonValue> jsonValue(const QJsonValue& root, const QString& path);
// A finite JSON number (not a boolean), else nothing.
std::optional<double> remoteNumber(const std::optional<QJsonValue>& value);
// Epoch seconds (milliseconds above 1e10) or an ISO 8601 internet date-time text.
std::optional<QDateTime> remoteDate(const std::optional<QJsonValue>& value);

// "Max", "Pro", ... by the first word of the plan-name table found in the raw text.
QString planDisplayName(const QString& raw);
// Sets (or, for an absent or unusable text, removes) the tool's entry of the plan table.
void recordPlan(const QString& toolId, const std::optional<QString>& raw);
