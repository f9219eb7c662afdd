#pragma once

#include <QColor>
#include <QPalette>

// The light and dark looks of our windows and the panel, on the Fusion style so that both read
// the same on every desktop.
namespace Palettes {

QPalette light();
QPalette dark();

}  // namespace Palettes
