#pragma once

#include <QString>

// A tooltip that shows `plain` exactly as written. Tooltips guess whether a text is markup, so
// outside words ("<b>", "R&D") would be drawn as markup or show their escapes; this form always
// reads as markup whose text is `plain`. Empty for an empty text (no tooltip).
QString toolTipText(const QString& plain);
