#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QMap>
#include <QPair>

#include <functional>

// A desktop under the test's control: which entries are installed where, which programs run,
// and a record of what was opened and launched.
class FakeWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl& url) override {
        if (!browserOpens) {
            return false;
        }
        opened.append(url);
        return true;
    }
    bool openUrlAndWatch(const QUrl& url, std::function<void()> noBrowser) override {
        if (!openUrl(url)) {
            return false;
        }
        watchers.append(std::move(noBrowser));
        return true;
    }
    // The opener started for the last watched address finds no browser after all.
    void noBrowserAfterAll() {
        if (!watchers.isEmpty() && watchers.last()) {
            watchers.takeLast()();
        }
    }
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
    bool browserOpens = true;               // false: no default browser
    QList<std::function<void()>> watchers;  // of openUrlAndWatch, in order
    QList<QPair<QString, bool>> launched;   // location, activated
};
