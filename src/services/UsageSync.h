#pragma once

#include "services/SyncedUsage.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Where the numbers go after a refresh: the widget file, the widget reload, the cloud copy.
class UsageSync {
public:
    virtual ~UsageSync() = default;

    // Replaces "usage.json" in the shared folder atomically; does nothing without the folder.
    virtual void writeUsage(const QList<SyncedUsage>& records) = 0;
    // Tells the widgets to reload.
    virtual void reloadWidgets() = 0;

    // Whether a cloud copy is configured at all; when not, nothing is uploaded and no sync
    // status is ever shown.
    virtual bool cloudConfigured() const = 0;
    // Uploads the records; returns the error text on failure, nothing on success.
    virtual QCoro::Task<std::optional<QString>> upload(QList<SyncedUsage> records) = 0;
};
