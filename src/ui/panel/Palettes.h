#pragma once

#include <QColor>
#include <QPalette>

// The light and dark looks of our windows and the panel, on the Fusion style so that both read
// the same on every desktop.
namespace Palettes {

QPalette light();
QPalette dark();

// The colour of a usage share: red from 90 %, orange from 70 %, blue below.
QColor usageColor(double percent);

}  // namespace Palettes
