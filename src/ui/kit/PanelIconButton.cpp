/*
 * Draws an icon tile whose look follows two numbers, `hover_` and `scale_`, each driven by its own
 * animation. Pointer and press events only retarget an animation through `animateTo`; its
 * `valueChanged` handler stores the number and requests a repaint, and `paintEvent` derives the
 * colours, shadow and size from it. The symbol and its rotation are set directly and take effect
 * at the next paint.
 */
#include "ui/kit/PanelIconButton.h"

#include "ui/kit/FocusMark.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/Motion.h"
#include "ui/kit/PanelCard.h"
#include "ui/kit/ReturnClicks.h"
#include "ui/kit/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// Blends each channel linearly, alpha included: `t` 0 gives `a` and 1 gives `b`. `t` must stay
// within 0 to 1 to keep the channels in range.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

constexpr double kRadius = 8;
constexpr double kSymbolPixels = 15;

}  // namespace

PanelIconButton::PanelIconButton(const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    setFixedSize(kWidth, kHeight);
    // The keyboard's only: a click leaves no mark behind.
    setFocusPolicy(Qt::TabFocus);
    ReturnClicks::install(*this);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    hoverAnimation_ = Motion::animation(this, 0, 1, 150, Motion::easeOut());
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hover_ = v.toDouble();
        update();
    });
    // The duration and the curve must come from the same response and damping, because the curve
    // spreads that spring's settle time, here about 0.37 s, over the animation's progress.
    pressAnimation_ = Motion::animation(this, 1, kPressedScale, Motion::springMs(0.25, 1),
                                        Motion::spring(0.25, 1));
    connect(pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scale_ = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this,
            [this] { animateTo(*pressAnimation_, scale_, kPressedScale); });
    connect(this, &QAbstractButton::released, this,
            [this] { animateTo(*pressAnimation_, scale_, 1); });
}

void PanelIconButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    update();
}

void PanelIconButton::setSymbolRotation(double degrees) {
    rotation_ = degrees;
    update();
}

// Stopping first matters because `start` does nothing on a running animation. The duration stays
// the same however short the way is: a release at 0.95 takes as long to reach 1 as one from 0.92.
void PanelIconButton::animateTo(QVariantAnimation& animation, double current, double target) {
    // A change in mid-flight starts from where the look is now.
    animation.stop();
    animation.setStartValue(current);
    animation.setEndValue(target);
    animation.start();
}

void PanelIconButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    animateTo(*hoverAnimation_, hover_, 1);
}

void PanelIconButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    animateTo(*hoverAnimation_, hover_, 0);
}

void PanelIconButton::paintEvent(QPaintEvent*) {
    const bool dark = KitColors::isDark(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tile fills the hit area; its faint shadow falls mostly outside and is cut there.
    const QRectF tile = QRectF(rect());
    // Scales about the tile's centre; without the two translations it would shrink towards the top
    // left corner. The widget keeps its size, so the clickable area does not shrink with the
    // drawing.
    painter.translate(tile.center());
    painter.scale(scale_, scale_);
    painter.translate(-tile.center());

    // The alpha runs from 8 to 20 of 255 and the blur from 2 to 4. Since the cache keys blur in
    // quarter steps, a whole fade needs at most 21 different shadow images at one pixel ratio.
    const double shadowAlpha = 0.03 + (0.08 - 0.03) * hover_;
    const double blur = 2 + 2 * hover_;
    PanelCard::paintShadow(painter, tile, kRadius,
                           QColor(0, 0, 0, int(std::lround(shadowAlpha * 255))), blur,
                           QPointF(0, 1));
    QColor fill = KitColors::cardBackground.resolve(dark);
    fill.setAlphaF(float(0.7 + 0.3 * hover_));
    QPainterPath shape;
    shape.addRoundedRect(tile, kRadius, kRadius);
    painter.fillPath(shape, fill);

    const QColor ink =
        mix(KitColors::textMuted.resolve(dark), KitColors::textPrimary.resolve(dark), hover_);
    QRectF symbolBox(0, 0, kSymbolPixels, kSymbolPixels);
    symbolBox.moveCenter(tile.center());
    // The rotation is confined to the symbol; without the restore, the border and the focus ring
    // would turn with it.
    painter.save();
    painter.translate(symbolBox.center());
    painter.rotate(rotation_);
    painter.translate(-symbolBox.center());
    Symbols::draw(painter, symbol_, symbolBox, ink);
    painter.restore();

    painter.setPen(QPen(KitColors::cardBorder.resolve(dark), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    // Painted last so that the border does not cover the ring. It shares the tile's transform and
    // shrinks with it during a press.
    if (hasFocus()) {
        FocusMark::paintRing(painter, tile, kRadius, palette());
    }
}
