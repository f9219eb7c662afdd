#pragma once

#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"

#include "ui/kit/FittedLabel.h"

// A label of the panel: always plain text (vendor and rule texts must never render as markup),
// in a kit font and a kit colour that follows the panel's light or dark look.
class PanelLabel : public FittedLabel {
    Q_OBJECT
public:
    PanelLabel(double pixels, KitFont::Weight weight, KitColors::Dynamic color,
               QWidget* parent = nullptr);

    void setColor(KitColors::Dynamic color);
    // A fixed colour, whatever the look.
    void setColor(const QColor& color) { setColor(KitColors::Dynamic{color, color}); }
    // Shows `text` (plain) unless it is already shown; hides the label for an empty one.
    void display(const QString& text);
};
