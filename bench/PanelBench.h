#pragma once

#include <QJsonObject>

#include <functional>

// The panel's passes: the first paint after a click (the first opening and the median of 20),
// the repaint of an open panel after a store change, and what a closed panel costs.
void panelPasses(int repeat, double idleSeconds, const std::function<void(QJsonObject)>& print);
