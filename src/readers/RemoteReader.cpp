#include "readers/RemoteReader.h"

#include "readers/PlanTable.h"

// Placeholder bodies until downloaded readers are built: no reader ever applies.

std::optional<RemoteReader> RemoteReader::decode(const QJsonValue&) {
    return std::nullopt;
}

QJsonObject RemoteReader::toJson() const {
    return {};
}

std::optional<RemoteReader::Output> RemoteReader::apply(const QJsonValue&, const QDateTime&) const {
    return std::nullopt;
}

std::optional<RemoteReader> RemoteReader::enabledReader(const QString&) {
    return std::nullopt;
}

void RemoteReader::replaceReaders(const QMap<QString, RemoteReader>&) {}

std::optional<QJsonValue> jsonValue(const QJsonValue&, const QString&) {
    return std::nullopt;
}

std::optional<double> remoteNumber(const std::optional<QJsonValue>&) {
    return std::nullopt;
}

std::optional<QDateTime> remoteDate(const std::optional<QJsonValue>&) {
    return std::nullopt;
}

QString planDisplayName(const QString& raw) {
    return raw;
}

void recordPlan(const QString& toolId, const std::optional<QString>& raw) {
    PlanTable::shared().set(toolId, raw);
}
