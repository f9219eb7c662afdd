/*
 * Draws a percent ring whose size and opacity both follow one animated number, appearance_.
 * setPercent() and clear() decide whether that number heads for 1 or 0, and paintEvent() draws
 * whatever it has reached.
 */
#include "ui/onboarding/SessionRing.h"

#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Motion.h"
#include "ui/kit/RingView.h"
#include "ui/onboarding/ToolSetupRow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <limits>

namespace {

constexpr double kResponse = 0.5;
constexpr double kDamping = 0.85;

}  // namespace

SessionRing::SessionRing(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sessionRing"));
    setFixedSize(40, 40);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SessionRing::setPercent(double percent) {
    // Outside the model, but it must not draw a full ring or crash the rounding.
    shownPercent_ = std::isfinite(percent) ? percent : std::numeric_limits<double>::quiet_NaN();
    // Only a value that follows none grows the ring in; going from 40 to 60 just repaints. A NaN
    // counts as a value here.
    const bool arriving = !percent_;
    percent_ = shownPercent_;
    if (arriving) {
        animateTo(1);
    }
    update();
}

// shownPercent_ is left alone, so the ring shrinks with its last number. Clearing again does
// nothing.
void SessionRing::clear() {
    if (percent_) {
        percent_.reset();
        animateTo(0);
    }
}

QString SessionRing::text() const {
    return ToolSetupRow::percentText(shownPercent_);
}

void SessionRing::animateTo(double target) {
    if (animation_) {
        animation_->stop();
        animation_->deleteLater();
    }
    // Starts from the current appearance, so a ring cleared halfway through growing turns back
    // from there without a jump.
    animation_ = Motion::animation(this, appearance_, target, Motion::springMs(kResponse, kDamping),
                                   Motion::spring(kResponse, kDamping));
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        appearance_ = value.toDouble();
        update();
    });
    animation_->start();
}

void SessionRing::paintEvent(QPaintEvent*) {
    if (appearance_ <= 0.001) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A spring can overshoot 1. The opacity is held to its range, while the scale below may pass 1
    // for a moment.
    painter.setOpacity(std::clamp(appearance_, 0.0, 1.0));
    const QPointF centre = QRectF(rect()).center();
    // Scales about the centre: at 0.5 the ring spans 10 to 30 of the 40 points. Without the two
    // moves it would grow out of the top left corner.
    painter.translate(centre);
    painter.scale(std::max(appearance_, 0.01), std::max(appearance_, 0.01));
    painter.translate(-centre);
    const QColor track = KitColors::textFaint.resolve(*this);
    RingView::paint(painter, QRectF(rect()), shownPercent_, 4, false,
                    QColor(track.red(), track.green(), track.blue(), 60), track);
    const QFont font = KitFont::font(11, KitFont::Weight::semibold);
    const QString label = text();
    const double width = KitFont::monoDigitWidth(font, label);
    const QFontMetricsF metrics(font);
    painter.setPen(KitColors::textPrimary.resolve(*this));
    // The point is the text's baseline. With an ascent of 10 and a descent of 2 it lies 4 below
    // the centre, so the text reaches equally far above and below it.
    KitFont::drawMonoDigits(
        painter, font, label,
        QPointF(centre.x() - width / 2, centre.y() + (metrics.ascent() - metrics.descent()) / 2));
}
