#pragma once

#include <QDir>

// Pictures of the welcome window's four steps, light and dark: welcome-<step>-<look>.png.
bool welcomePictures(const QDir& out);
