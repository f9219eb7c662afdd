#pragma once

#include "services/RemoteRules.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

// Nothing switched off and no notice unless a test says so; every check is recorded with its
// force flag.
class FakeRemoteRules final : public RemoteRules {
public:
    QSet<QString> off() const override { return switchedOff; }
    QCoro::Task<> check(bool force) override;
    QString message(const QString& toolId) const override;
    QString notice() const override { return notice_; }

    void setNotice(const QString& notice) {
        notice_ = notice;
        emit noticeChanged();
    }

    QSet<QString> switchedOff;
    QMap<QString, QString> messages;
    QList<bool> checks;  // the force flag of every check

private:
    QString notice_;
};
