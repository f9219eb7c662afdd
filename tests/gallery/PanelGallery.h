#pragma once

#include <QDir>

// Pictures of the usage panel in its states, light and dark, written to `out`.
bool panelPictures(const QDir& out);
