#include "services/SharedContainer.h"

#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

SharedContainer::SharedContainer(QString folder, QDBusConnection sessionBus)
    : folder_(std::move(folder)), bus_(std::move(sessionBus)) {}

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
    // Written beside the target and renamed over it: a widget reading at any moment sees the
    // old file or the new one, never half of one.
    QSaveFile file(folder_ + QLatin1Char('/') + kFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    file.commit();
}

void SharedContainer::reloadWidgets() {
    bus_.send(QDBusMessage::createSignal(kSignalPath, kSignalInterface, kReloadMember));
}

QCoro::Task<std::optional<QString>> SharedContainer::upload(QList<SyncedUsage> records) {
    if (records.isEmpty()) {
        co_return std::nullopt;
    }
    co_return QStringLiteral("iCloud is not set up on this computer");
}
