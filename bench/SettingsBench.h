#pragma once

#include <QJsonObject>

#include <functional>

// The settings window's passes: its first opening (from nothing to the first paint of the Tools
// page) and a page switch (choosing a page until it has painted).
void settingsPasses(int repeat, const std::function<void(QJsonObject)>& print);
