#pragma once

#include <QDir>

// Pictures of the Alerts, General, Appearance and Diagnostics pages and the report-a-problem
// sheet, light and dark, written to `out`.
bool settingsPagesPictures(const QDir& out);
