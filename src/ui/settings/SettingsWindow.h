#pragma once

#include "ui/settings/SettingsServices.h"

class QWidget;
class UsageStore;

// Opens the settings window: the first call makes it (720 × 520, not resizable, "Meterwick
// Settings", on the Tools page) and centres it; every later call brings the same window back,
// where it was and on the page last shown. The window lives as long as `store`.
//
// Raising and focusing are requests: a window manager that prevents focus stealing may only
// mark the window as wanting attention.
QWidget* showSettings(UsageStore& store, const SettingsServices& services = {});
