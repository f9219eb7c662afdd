#pragma once

#include "services/RemoteRules.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

// Nothing switched off unless a test says so; every check is recorded with its force flag.
class FakeRemoteRules final : public RemoteRules {
public:
    QSet<QString> off() const override { return switchedOff; }
    QCoro::Task<> check(bool force) override;
    QString message(const QString& toolId) const override;

    QSet<QString> switchedOff;
    QMap<QString, QString> messages;
    QList<bool> checks;  // the force flag of every check
};
