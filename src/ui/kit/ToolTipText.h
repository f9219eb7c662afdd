#pragma once

#include <QString>

class QWidget;

// A tooltip that shows `plain` exactly as written. Tooltips guess whether a text is markup, so
// outside words ("<b>", "R&D") would be drawn as markup or show their escapes; this form always
// reads as markup whose text is `plain`. Empty for an empty text (no tooltip).
QString toolTipText(const QString& plain);

// Gives `widget` the tooltip `plain`, shown as written, and the same words as its description
// for screen readers: without one they read the tooltip, markup and escapes included.
void setPlainToolTip(QWidget& widget, const QString& plain);
