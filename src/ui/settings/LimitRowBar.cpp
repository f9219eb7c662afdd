/*
 * Draws a usage bar from a percent and a colour fixed at construction; paintEvent leaves the width
 * and colour choices to two static functions that need no widget.
 */
#include "ui/settings/LimitRowBar.h"

#include "ui/kit/KitColors.h"
#include "ui/settings/SettingsColors.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double kHeight = 5;
constexpr double kMinimum = 3;

}  // namespace

LimitRowBar::LimitRowBar(double percent, QColor toolColour, QWidget* parent)
    : QWidget(parent), percent_(percent), toolColour_(std::move(toolColour)) {
    setMinimumWidth(40);
    // 9 in all, so paintEvent has 2 above and 2 below the 5-high track.
    setFixedHeight(int(kHeight) + 4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double LimitRowBar::fillWidth(double percent, double trackWidth) {
    // Without this test an infinite share would fill the bar.
    if (!std::isfinite(percent)) {
        return kMinimum;
    }
    // On a track 200 wide, 50 gives 100, 1 gives 2 and is raised to 3, and 130 stops at 200. A
    // negative share also ends at 3.
    return std::max(kMinimum, trackWidth * std::min(percent / 100, 1.0));
}

QColor LimitRowBar::fillColour(double percent, const QColor& toolColour) {
    return std::isfinite(percent) && percent >= 90 ? KitColors::statusRed : toolColour;
}

void LimitRowBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - kHeight) / 2, width(), kHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SettingsColors::withOpacity(SettingsColors::secondary(*this), 0.15));
    painter.drawRoundedRect(track, kHeight / 2, kHeight / 2);
    painter.setBrush(fillColour(percent_, toolColour_));
    // The second limit matters on a track narrower than 3, where the minimum would stick out.
    const QRectF fill(track.left(), track.top(),
                      std::min(fillWidth(percent_, track.width()), track.width()), kHeight);
    painter.drawRoundedRect(fill, kHeight / 2, kHeight / 2);
}
