#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QMap>
#include <QPair>

// A desktop under the test's control: which entries are installed where, which programs run,
// and a record of what was opened and launched.
class FakeWorkspace final : public Workspace {
public:
    void openUrl(const QUrl& url) override { opened.append(url); }
    std::optional<QString> locate(const QString& entry) const override {
        if (installed.contains(entry)) {
            return installed.value(entry);
        }
        return std::nullopt;
    }
    void launch(const QString& location, bool activate) override {
        launched.append({location, activate});
    }
    QStringList runningPrograms() const override { return running; }

    QMap<QString, QString> installed;  // entry -> location
    QStringList running;
    QList<QUrl> opened;
    QList<QPair<QString, bool>> launched;  // location, activated
};
