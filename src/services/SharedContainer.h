#pragma once

#include "services/UsageSync.h"

#include <QDBusConnection>
#include <QString>

class CloudDatabase;

// The real UsageSync on this desktop: "usage.json" in the folder shared with the widgets, and
// the reload request as a D-Bus signal on the session bus that widgets can listen to:
//   path "/com/dalvorne/quorbit", interface "com.dalvorne.quorbit", member "widgetsReload",
//   no arguments.
// The cloud copy goes to the user's private cloud database, one "Usage" record per tool named
// "usage-" + the tool id, so each upload replaces the tool's record. Without a configured
// database `cloudConfigured()` is false: the store uploads nothing and shows no sync status.
class SharedContainer final : public UsageSync {
public:
    // `folder` empty: the shared folder is unavailable and nothing is written. `cloud` absent:
    // no cloud copy.
    SharedContainer(QString folder, QDBusConnection sessionBus, CloudDatabase* cloud = nullptr);

    inline static const QString kFileName = QStringLiteral("usage.json");
    inline static const QString kSignalPath = QStringLiteral("/com/dalvorne/quorbit");
    inline static const QString kSignalInterface = QStringLiteral("com.dalvorne.quorbit");
    inline static const QString kReloadMember = QStringLiteral("widgetsReload");

    // Writes the records as one JSON array, replacing the file atomically (mode 0600). A record
    // whose numbers have no JSON form is left out so the others still reach the widgets. A
    // failed write keeps the previous file and is only logged: the next write tries again.
    void writeUsage(const QList<SyncedUsage>& records) override;
    void reloadWidgets() override;

    bool cloudConfigured() const override;
    // One atomic save of all the records; a record whose numbers have no JSON form goes up
    // without its "payload". The error says what the service's error code means, or gives the HTTP status.
    QCoro::Task<std::optional<QString>> upload(QList<SyncedUsage> records) override;

private:
    QString folder_;
    QDBusConnection bus_;
    CloudDatabase* cloud_;
};
