/*
 * Fixes the widget's thickness at one pixel, leaves its length to the layout and fills the whole
 * area, reading the colour from the palette at each paint.
 */
#include "ui/settings/SettingsDivider.h"

#include "ui/settings/SettingsColors.h"

#include <QPainter>

SettingsDivider::SettingsDivider(Qt::Orientation orientation, QWidget* parent, double opacity)
    : QWidget(parent), opacity_(opacity) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
    } else {
        setFixedWidth(1);
    }
}

void SettingsDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(),
                     SettingsColors::withOpacity(SettingsColors::secondary(*this), opacity_));
}
