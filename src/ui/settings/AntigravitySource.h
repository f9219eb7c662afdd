#pragma once

#include "ui/settings/ViewSetting.h"

#include <QStringList>

class UsageStore;

// Where Antigravity's numbers come from ("antigravitySource": "app", "google" or "auto", the
// default), as the picker lists them.
namespace AntigravitySource {
QStringList values();
QStringList labels();
TextSetting setting(UsageStore& store);
}  // namespace AntigravitySource
