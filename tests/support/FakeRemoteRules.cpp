/*
 * Checks finish at once, and a tool without its own message gets a default one.
 */
#include "FakeRemoteRules.h"

QCoro::Task<> FakeRemoteRules::check(bool force) {
    checks.append(force);
    co_return;
}

QString FakeRemoteRules::message(const QString& toolId) const {
    return messages.value(toolId, toolId + QStringLiteral(" is being fixed — numbers paused"));
}
