/*
 * Paints one limit as a row: label and amount on a shared baseline, the bar below them, and a
 * caption under that when there is one. setBar() stores the values, and both the measuring in
 * sizeHint() and the drawing in paintEvent() derive their texts from them afresh. The two use the
 * same fonts and spacing constants but add them up separately, so a change to one layout must be
 * made in the other or the caption gets cut off.
 */
#include "ui/panel/LimitBarRow.h"

#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/panel/PanelTexts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kBarHeight = 4;
constexpr double kSpacing = 4;
constexpr double kMinimumFill = 3;

QFont labelFont() {
    return KitFont::font(12);
}
QFont amountFont() {
    return KitFont::font(12.5, KitFont::Weight::medium);
}
QFont captionFont() {
    return KitFont::font(10.5);
}

double lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

}  // namespace

LimitBarRow::LimitBarRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LimitBarRow::setBar(const LimitBar& bar, const QColor& tint, bool showsLeft,
                         const QString& resetText) {
    // Read before bar_ is replaced, since caption() works from the members. Only its presence
    // matters to the height, so new words alone cause a repaint but no new layout.
    const bool hadCaption = !caption().isEmpty();
    bar_ = bar;
    tint_ = tint;
    showsLeft_ = showsLeft;
    resetText_ = resetText;
    setAccessibleName(PanelTexts::barAccessibleLabel(bar_, resetText_));
    if (hadCaption != !caption().isEmpty()) {
        updateGeometry();
    }
    update();
}

QString LimitBarRow::amountText() const {
    return LimitBar::percentText(bar_.percent, showsLeft_) +
           (showsLeft_ ? QStringLiteral(" left") : QString());
}

QString LimitBarRow::caption() const {
    // A reset wins over a countdown; an unset wasReset counts as false.
    if (bar_.wasReset.value_or(false)) {
        return QStringLiteral("Reset · full limit");
    }
    return bar_.resetsAt ? resetText_ : QString();
}

void LimitBarRow::setFade(double opacity) {
    if (fade_ != opacity) {
        fade_ = opacity;
        update();
    }
}

// With 70 % used, showsLeft on and a track of 200, the share is 30 and the width 60. The finite
// check comes before the clamp because std::clamp would let a NaN through. The outer min keeps the
// least width inside a track narrower than 3.
double LimitBarRow::fillWidth(double percent, bool showsLeft, double trackWidth) {
    double shown = showsLeft ? 100.0 - percent : percent;
    if (!std::isfinite(shown)) {
        shown = 0;
    }
    shown = std::clamp(shown, 0.0, 100.0);
    return std::min(trackWidth, std::max(kMinimumFill, trackWidth * shown / 100.0));
}

// Judged by the used share even when the row shows what is left: at 92 % used the bar is red
// although it is short.
QColor LimitBarRow::fillColor() const {
    return bar_.percent >= 90 ? KitColors::statusRed : tint_;
}

// With text lines of 15 and 16 the height is 16 + 4 + 4 = 24; a caption line of 13 makes it 24 + 4
// + 13 = 41.
QSize LimitBarRow::sizeHint() const {
    double height =
        std::max(lineHeight(labelFont()), lineHeight(amountFont())) + kSpacing + kBarHeight;
    if (!caption().isEmpty()) {
        height += kSpacing + lineHeight(captionFont());
    }
    return {200, int(std::ceil(height))};
}

void LimitBarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = this->width();
    const double top = std::max(lineHeight(labelFont()), lineHeight(amountFont()));
    const QColor ground = KitColors::cardBackground.resolve(*this);
    const auto ink = [&](const QColor& colour) {
        return KitColors::fadedText(colour, ground, fade_);
    };

    // The amount first, so the label yields its room when both are long.
    const QFont amount = amountFont();
    const QString amountString = amountText();
    const double amountWidth = KitFont::monoDigitWidth(amount, amountString);
    // The label is drawn on this baseline too, so the two font sizes stand level.
    const double baseline = top - QFontMetricsF(amount).descent();
    painter.setPen(ink(bar_.percent >= 90
                           ? KitColors::readableText(KitColors::statusRed).resolve(*this)
                           : KitColors::textPrimary.resolve(*this)));
    KitFont::drawMonoDigits(painter, amount, amountString, QPointF(width - amountWidth, baseline));

    const QFont label = labelFont();
    painter.setFont(label);
    painter.setPen(ink(KitColors::textSecondary.resolve(*this)));
    // Keeps 8 pixels free before the amount. In a very narrow row the difference turns negative,
    // hence the floor of 0.
    const QString labelText = QFontMetricsF(label).elidedText(
        bar_.label, Qt::ElideRight, std::max(0.0, width - amountWidth - 8));
    painter.drawText(QPointF(0, baseline), labelText);

    const QRectF track(0, top + kSpacing, width, kBarHeight);
    // Opacity covers the track and the fill only. The texts are faded through their colour, so it
    // goes back to 1 before the caption, which would otherwise fade twice.
    painter.setOpacity(fade_);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, 2, 2);
    painter.fillPath(trackPath, KitColors::cardBorder.resolve(*this));
    QPainterPath fill;
    fill.addRoundedRect(
        QRectF(track.topLeft(), QSizeF(fillWidth(bar_.percent, showsLeft_, width), kBarHeight)), 2,
        2);
    painter.fillPath(fill, fillColor());
    painter.setOpacity(1);

    const QString captionText = caption();
    if (!captionText.isEmpty()) {
        const QFont font = captionFont();
        painter.setFont(font);
        painter.setPen(ink(bar_.wasReset.value_or(false)
                               ? KitColors::readableText(KitColors::statusGreen).resolve(*this)
                               : KitColors::textFaint.resolve(*this)));
        const QRectF line(0, track.bottom() + kSpacing, width, lineHeight(font));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(captionText, Qt::ElideRight, width));
    }
}
