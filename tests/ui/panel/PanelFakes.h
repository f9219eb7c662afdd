#pragma once

#include "services/RemoteRules.h"
#include "services/UpdateStatus.h"

// An updater whose known update the test sets, counting what the pill asks of it.
class FakeUpdater final : public UpdateStatus {
public:
    QString availableVersion() const override { return version; }
    bool readyToInstall() const override { return ready; }
    void installNow() override { ++installs; }
    void checkForUpdates() override { ++checks; }

    void set(const QString& newVersion, bool isReady) {
        version = newVersion;
        ready = isReady;
        emit changed();
    }

    QString version;
    bool ready = false;
    int installs = 0;
    int checks = 0;
};

// Remote rules that carry only a notice, set by the test.
class NoticeRules final : public RemoteRules {
public:
    QSet<QString> off() const override { return {}; }
    QCoro::Task<> check(bool) override { co_return; }
    QString message(const QString& toolId) const override { return toolId; }
    QString notice() const override { return notice_; }

    void setNotice(const QString& notice) {
        notice_ = notice;
        emit noticeChanged();
    }

private:
    QString notice_;
};
