#include "services/SharedContainer.h"

#include "platform/CloudDatabase.h"
#include "platform/SafeFile.h"

#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>

SharedContainer::SharedContainer(QString folder, QDBusConnection sessionBus, CloudDatabase* cloud)
    : folder_(std::move(folder)), bus_(std::move(sessionBus)), cloud_(cloud) {}

void SharedContainer::writeUsage(const QList<SyncedUsage>& records) {
    if (folder_.isEmpty()) {
        return;
    }
    QJsonArray array;
    for (const SyncedUsage& record : records) {
        if (const auto json = record.toJson()) {
            array.append(*json);
        }
    }
    // A widget reading at any moment sees the old file or the new one, never half of one. The
    // numbers and plans are the user's own business.
    SafeFile::replace(folder_ + QLatin1Char('/') + kFileName,
                      QJsonDocument(array).toJson(QJsonDocument::Compact), SafeFile::Access::owner);
}

void SharedContainer::reloadWidgets() {
    bus_.send(QDBusMessage::createSignal(kSignalPath, kSignalInterface, kReloadMember));
}

bool SharedContainer::cloudConfigured() const {
    return cloud_ && cloud_->configured();
}

QCoro::Task<std::optional<QString>> SharedContainer::upload(QList<SyncedUsage> records) {
    if (records.isEmpty()) {
        co_return std::nullopt;
    }
    if (!cloudConfigured()) {
        co_return QStringLiteral("the cloud database is not set up");
    }
    QList<CloudRecord> cloudRecords;
    for (const SyncedUsage& usage : records) {
        // A fresh record each time: the save replaces whatever the server holds for the tool.
        CloudRecord record{QStringLiteral("usage-") + usage.id, QStringLiteral("Usage"), {}};
        if (const auto json = usage.toJson()) {
            record.fields.insert(QStringLiteral("payload"),
                                 QJsonDocument(*json).toJson(QJsonDocument::Compact));
        }
        record.fields.insert(QStringLiteral("updatedAt"), usage.updatedAt);
        cloudRecords.append(record);
    }
    const std::optional<CloudError> error =
        co_await cloud_->save(CloudDatabase::Scope::privateData, cloudRecords);
    if (error) {
        co_return error->reason;
    }
    co_return std::nullopt;
}
