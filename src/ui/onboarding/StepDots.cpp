/*
 * Paints a row of capsules, one per step, whose widths show which step is current. setCurrent
 * switches the index at once and lets the animation blend the stored widths towards targetWidths.
 * paintEvent lays the capsules out from whatever widths are stored at that moment, so colour jumps
 * while size glides.
 */
#include "ui/onboarding/StepDots.h"

#include "ui/kit/Motion.h"
#include "ui/onboarding/WelcomeMotion.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr double kHeight = 7;
constexpr double kWide = 18;
constexpr double kSpacing = 6;

}  // namespace

StepDots::StepDots(int count, QWidget* parent) : QWidget(parent), count_(count) {
    setObjectName(QStringLiteral("stepDots"));
    widths_ = targetWidths();
    setFixedSize(sizeHint());
}

QList<double> StepDots::targetWidths() const {
    QList<double> widths;
    for (int i = 0; i < count_; ++i) {
        widths.append(i == current_ ? kWide : kHeight);
    }
    return widths;
}

QSize StepDots::sizeHint() const {
    // One wide capsule plus a narrow one and a gap for each other step: three steps give 18 + 2 *
    // (7 + 6) = 44.
    return QSize(int(kWide + (count_ - 1) * (kHeight + kSpacing)), int(kHeight));
}

void StepDots::setCurrent(int index) {
    if (index == current_) {
        return;
    }
    current_ = index;
    // The widths as they stand now, even halfway through a change, so the new change begins
    // without a jump.
    const QList<double> from = widths_;
    const QList<double> to = targetWidths();
    WelcomeMotion::animate(this, [this, from, to](double t) {
        for (int i = 0; i < count_; ++i) {
            widths_[i] = from[i] + (to[i] - from[i]) * t;
        }
        update();
    });
}

void StepDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor other = palette().color(QPalette::WindowText);
    other.setAlphaF(0.3f * 0.6f);  // the secondary text colour at 0.3
    double x = 0;
    for (int i = 0; i < count_; ++i) {
        painter.setBrush(i == current_ ? palette().color(QPalette::Highlight) : other);
        painter.drawRoundedRect(QRectF(x, 0, widths_[i], kHeight), kHeight / 2, kHeight / 2);
        x += widths_[i] + kSpacing;
    }
}
