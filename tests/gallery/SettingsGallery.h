#pragma once

#include <QDir>

// Pictures of the settings window's Tools and Menu Bar pages, light and dark, written to `out`.
bool settingsPictures(const QDir& out);
