#pragma once

#include <QJsonObject>

#include <functional>

// The welcome window's passes: what the open window costs while nobody touches it (its icons
// bob), and that nothing runs once it is closed.
void welcomePasses(double idleSeconds, const std::function<void(QJsonObject)>& print);
