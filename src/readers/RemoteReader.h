#pragma once

#include "model/LimitBar.h"

#include <QDateTime>
#include <QJsonObject>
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

    // A delivered reader, or nothing when a required key is missing or any known key has the
    // wrong JSON kind (null counts as missing). Unknown keys are ignored.
    static std::optional<RemoteReader> decode(const QJsonValue& value);
    // The same keys; absent optional values are left out.
    QJsonObject toJson() const;

    // The bars (at least one, in the order of `bars`) and plan read from `answer`, or nothing.
    // `now` is what `resetIn` counts from.
    std::optional<Output> apply(const QJsonValue& answer, const QDateTime& now) const;
};

// The value at a dot path ("a.0.b"), or nothing; JSON null counts as nothing.
std::optional<QJsonValue> jsonValue(const QJsonValue& root, const QString& path);
// A finite JSON number (not a boolean), else nothing.
std::optional<double> remoteNumber(const std::optional<QJsonValue>& value);
// Epoch seconds (milliseconds above 1e10) or an ISO 8601 internet date-time text.
std::optional<QDateTime> remoteDate(const std::optional<QJsonValue>& value);
