/*
 * Paints a row of ring tiles and sends the user's choice out through the row's `toolChosen`
 * signal. Each tile keeps its own report and hover amount, but reads the selection, the stale and
 * refilled sets and the fill progress from the row, so a change there shows on the tile's next
 * repaint. `setValues` hands the reports to the tiles by position, and `replay` runs the shared
 * progress from 0 to 1. Pointer events go from a tile to the row and back to the tiles, which
 * leaves one hovered tool for the row. A click changes no selection here: that arrives with the
 * next `setValues`.
 */
#include "ui/panel/OverviewRings.h"

#include "ui/kit/FocusMark.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Motion.h"
#include "ui/kit/PanelCard.h"
#include "ui/kit/ReturnClicks.h"
#include "ui/kit/RingView.h"
#include "ui/kit/Symbols.h"
#include "ui/panel/CardFrame.h"
#include "ui/panel/PanelTexts.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double kRing = 58;
constexpr double kLine = 6;
constexpr double kPadY = 10;
constexpr double kSpacing = 7;
constexpr double kHoverScale = 1.06;

QFont nameFont(bool strong) {
    return KitFont::font(11.5, strong ? KitFont::Weight::semibold : KitFont::Weight::regular);
}

// The name and the detail share one band, so the taller font sets its height. The name is measured
// in semibold whether or not it is drawn so, which keeps the height the same when the selection
// moves.
double captionHeight() {
    return std::ceil(std::max(QFontMetricsF(nameFont(true)).height(),
                              QFontMetricsF(KitFont::font(10.5)).height()));
}

// Draws `text` centred on `centre`, shrinking it to no less than 0.8 of its size to fit `width`,
// then eliding.
void drawFitted(QPainter& painter, QFont font, const QString& text, QPointF centre, double width,
                bool monoDigits) {
    // A QFont set in points has a pixel size of -1, so the size is read, and later written back,
    // in the unit the font uses.
    const double full = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    double measured = monoDigits ? KitFont::monoDigitWidth(font, text)
                                 : QFontMetricsF(font).horizontalAdvance(text);
    if (measured > width && measured > 0) {
        // Text 60 wide in a space of 50 gets the factor 0.83, and a 14 pixel font becomes 11 after
        // truncation. Text 100 wide stops at the floor of 0.8 and is elided below.
        const double factor = std::max(0.8, width / measured);
        if (font.pixelSize() > 0) {
            font.setPixelSize(std::max(1, int(full * factor)));
        } else {
            font.setPointSizeF(full * factor);
        }
        // Measured afresh, as glyph widths need not shrink by exactly the factor and the pixel
        // size was cut to a whole number.
        measured = monoDigits ? KitFont::monoDigitWidth(font, text)
                              : QFontMetricsF(font).horizontalAdvance(text);
    }
    QString shown = text;
    if (measured > width) {
        // The shortened text is both measured and drawn with ordinary digits; mixing the two ways
        // of measuring would put it off centre.
        shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
        measured = QFontMetricsF(font).horizontalAdvance(shown);
        monoDigits = false;
    }
    const QFontMetricsF metrics(font);
    // `drawText` takes the baseline, not the middle. With an ascent of 12 and a descent of 4 the
    // baseline lies 4 below the centre, so the text box reaches 8 to either side of it.
    const QPointF origin(centre.x() - measured / 2,
                         centre.y() + (metrics.ascent() - metrics.descent()) / 2);
    if (monoDigits) {
        KitFont::drawMonoDigits(painter, font, shown, origin);
    } else {
        painter.setFont(font);
        painter.drawText(origin, shown);
    }
}

}  // namespace

RingTile::RingTile(OverviewRings& row, QWidget* parent) : QAbstractButton(parent), row_(row) {
    // The keyboard's only: a click leaves no mark behind.
    setFocusPolicy(Qt::TabFocus);
    ReturnClicks::install(*this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hoverAnimation_ = Motion::animation(this, 0, 1, 150, Motion::easeOut());
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hover_ = v.toDouble();
        update();
    });
    // The id is read at the time of the click, because `setValues` may have given this tile
    // another report since it was made.
    connect(this, &QAbstractButton::clicked, &row_, [this] { emit row_.toolChosen(report_.id); });
}

void RingTile::setReport(const ProviderReport& report) {
    report_ = report;
    setAccessibleName(PanelTexts::tileAccessibleLabel(report_));
    update();
}

bool RingTile::isChosen() const {
    const std::optional<QString>& selected = row_.values().selected;
    return selected && *selected == report_.id;
}

QColor RingTile::ringColor() const {
    const std::optional<LimitBar> session = report_.sessionBar();
    if (!session) {
        return Qt::transparent;
    }
    return session->percent >= 90 ? KitColors::statusRed : KitColors::toolAccentColor(report_.id);
}

double RingTile::shownPercent() const {
    const std::optional<LimitBar> session = report_.sessionBar();
    const double used = session ? session->percent : 0;
    // 30 used shows as 70 left, and 120 used as 0 rather than -20. Without a session this gives 0
    // or 100, but `paintEvent` then draws a minus sign instead of the number.
    return row_.values().showsLeft ? std::max(0.0, 100.0 - used) : used;
}

QString RingTile::nameLine() const {
    return row_.values().refilled.contains(report_.id) ? QStringLiteral("Refilled") : report_.name;
}

QString RingTile::detailLine() const {
    return PanelTexts::tileDetail(report_, row_.values().now);
}

QSize RingTile::sizeHint() const {
    // The vertical size policy is fixed, so this is the tile's height in the row: 10 + 58 + 7 +
    // caption + 10, plus the room for the shadow above and below the card.
    return {64, int(std::ceil(kPadY + kRing + kSpacing + captionHeight() + kPadY)) +
                    CardFrame::kShadowRoom.top() + CardFrame::kShadowRoom.bottom()};
}

void RingTile::setHovered(bool hovered, bool animated) {
    const double target = hovered ? 1 : 0;
    // Stopped first in both cases, or a running fade would go on overwriting the value set below.
    hoverAnimation_->stop();
    if (animated && isVisible()) {
        // Starts from the present amount, so a pointer that leaves halfway fades back from 0.5
        // without a jump.
        hoverAnimation_->setStartValue(hover_);
        hoverAnimation_->setEndValue(target);
        hoverAnimation_->start();
    } else {
        hover_ = target;
        update();
    }
}

QRectF RingTile::ringRect() const {
    const QRectF card = QRectF(rect().marginsRemoved(CardFrame::kShadowRoom));
    // Must agree with the centre used in `paintEvent`, which lies half a ring below this top edge.
    return QRectF(card.center().x() - kRing / 2, card.top() + kPadY, kRing, kRing);
}

void RingTile::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    row_.enter(report_.id);
}

void RingTile::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    row_.leave(report_.id);
}

void RingTile::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            step = -1;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            step = 1;
            break;
        default:
            QAbstractButton::keyPressEvent(event);
            return;
    }
    const QList<RingTile*> tiles = row_.tiles();
    // The ends don't wrap: with three tiles, Right on the last gives 3 and Left on the first gives
    // -1, and both do nothing. Spare hidden tiles are not in the list, so the focus can't land on
    // one.
    const qsizetype next = tiles.indexOf(this) + step;
    if (next >= 0 && next < tiles.size()) {
        tiles[next]->setFocus(Qt::TabFocusReason);
        emit row_.toolChosen(tiles[next]->report().id);
    }
}

void RingTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const OverviewRings::Values& values = row_.values();
    const bool selected = isChosen();
    const bool stale = values.stale.contains(report_.id);
    const bool refilled = values.refilled.contains(report_.id);
    const bool dark = KitColors::isDark(palette());
    const QRectF card = QRectF(rect().marginsRemoved(CardFrame::kShadowRoom));
    PanelCard::paintBehind(painter, card, 12, dark, selected);
    PanelCard::paintAbove(painter, card, 12, dark, selected);

    const std::optional<LimitBar> session = report_.sessionBar();
    const QColor color = ringColor();
    const double scale = row_.reducedMotion() ? 1 : 1 + (kHoverScale - 1) * hover_;
    const QPointF centre(card.center().x(), card.top() + kPadY + kRing / 2);

    painter.save();
    // With the origin in the ring's centre the hover scale grows it evenly to all sides. Up to the
    // matching restore, all coordinates are relative to that centre.
    painter.translate(centre);
    painter.scale(scale, scale);
    const QRectF ring(-kRing / 2, -kRing / 2, kRing, kRing);
    // Glows in the ring's own shape and colour, around it: green while refilled, the ring
    // colour while hovered.
    if (refilled) {
        QColor glow = KitColors::statusGreen;
        glow.setAlphaF(0.7f);
        PanelCard::paintRingGlow(painter, ring, kLine, glow, 10);
    }
    if (hover_ > 0 && session) {
        // Hover 0.3 rounds up to 3/8 and gives an alpha of about 0.09; full hover gives 0.25.
        QColor glow = color;
        // In steps, so that the fade draws from a few cached glows.
        glow.setAlphaF(float(0.25 * std::ceil(hover_ * 8) / 8));
        PanelCard::paintRingGlow(painter, ring, kLine, glow, 6);
    }
    // Stale numbers fade the ring, and their words only as far as they still read.
    const double fade = stale ? 0.45 : 1;
    const QColor ground = selected ? KitColors::cardBackground.resolve(*this)
                                   : KitColors::panelBackground.resolve(*this);
    painter.setOpacity(fade);
    // Half a line width in, so that a stroke centred on this 52 wide path fills the band between
    // 46 and 58 and stays inside the ring.
    const QRectF inset = ring.adjusted(kLine / 2, kLine / 2, -kLine / 2, -kLine / 2);
    strokeRingTrack(painter, inset, KitColors::cardBorder.resolve(*this), kLine);
    const double shown = shownPercent();
    // A session at 80 % with the fill halfway draws 0.4 of the circle. A share that is not a
    // finite number draws an empty arc.
    const double fraction = std::isfinite(shown) ? shown / 100.0 * row_.progress() : 0;
    if (session) {
        strokeRingArc(painter, inset, fraction, color, kLine);
        // The words are drawn at full opacity and take their fade through `fadedText`, which is
        // given the ground they stand on. Left at the ring's 0.45 they would fade twice.
        painter.setOpacity(1);
        painter.setPen(KitColors::fadedText(KitColors::textPrimary.resolve(*this), ground, fade));
        // The text may be 58 - 2 * 6 - 4 = 42 wide, the hole of the ring less a margin of 2 on
        // each side.
        drawFitted(painter, KitFont::font(14, KitFont::Weight::semibold),
                   PanelTexts::countingPercent(shown * row_.progress()), QPointF(0, -5),
                   kRing - 2 * kLine - 4, true);
        // Words this small are thin: at one pixel per point their stems are a blend with the
        // ground, so they take a stronger colour than their size would suggest.
        painter.setPen(KitColors::fadedText(KitColors::textSecondary.resolve(*this), ground, fade));
        drawFitted(painter, KitFont::font(8.5, KitFont::Weight::medium),
                   session->window() + (values.showsLeft ? QStringLiteral(" left") : QString()),
                   QPointF(0, 10), kRing - 2 * kLine - 4, false);
    } else {
        // The opacity has not been reset on this path, so on a stale tile the sign fades together
        // with the track.
        Symbols::draw(painter, QStringLiteral("minus"), QRectF(-8, -8, 16, 16),
                      KitColors::textFaint.resolve(*this));
    }
    // The badge is what marks the tile as stale, so it must not fade with the ring.
    painter.setOpacity(1);
    if (stale) {
        const QRectF badge(kRing / 2 - 13, -kRing / 2 - 2, 15, 15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(KitColors::cardBackground.resolve(*this));
        painter.drawEllipse(badge);
        Symbols::draw(painter, QStringLiteral("clock.fill"), badge.adjusted(2, 2, -2, -2),
                      KitColors::statusOrange);
    }
    // Ends the shift and the scale: the caption below is placed in tile coordinates and doesn't
    // grow with the hover.
    painter.restore();

    // Name and detail lie on each other and cross-fade with the hover.
    const double captionCentre = card.top() + kPadY + kRing + kSpacing + captionHeight() / 2;
    const double width = card.width() - 4;
    // At hover 0.25 the name has an opacity of 0.75 and the detail 0.25; at rest and at full hover
    // just one of the two is drawn.
    if (hover_ < 1) {
        painter.setOpacity(1 - hover_);
        painter.setPen(refilled   ? KitColors::readableText(KitColors::statusGreen).resolve(*this)
                       : selected ? KitColors::textPrimary.resolve(*this)
                                  : KitColors::textMuted.resolve(*this));
        drawFitted(painter, nameFont(selected || refilled), nameLine(),
                   QPointF(card.center().x(), captionCentre), width, false);
    }
    if (hover_ > 0) {
        painter.setOpacity(hover_);
        painter.setPen(KitColors::textSecondary.resolve(*this));
        drawFitted(painter, KitFont::font(10.5, KitFont::Weight::medium), detailLine(),
                   QPointF(card.center().x(), captionCentre), width, true);
    }
    if (hasFocus()) {
        // The detail text may have left the opacity at the hover amount, which would dim the focus
        // mark.
        painter.setOpacity(1);
        FocusMark::paintRing(painter, card, 12, palette());
    }
}

OverviewRings::OverviewRings(QWidget* parent) : QWidget(parent) {
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    fill_ = Motion::animation(this, 0, 1, 700, Motion::easeOut());
    connect(fill_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        for (RingTile* tile : tiles()) {
            tile->update();
        }
    });
}

QList<RingTile*> OverviewRings::tiles() const {
    // `tiles_` may be longer than the reports, as spare tiles are kept hidden at its end. Code
    // that acts on the tiles in use must go through here.
    return tiles_.mid(0, values_.reports.size());
}

RingTile* OverviewRings::tile(const QString& toolId) const {
    for (RingTile* tile : tiles()) {
        if (tile->report().id == toolId) {
            return tile;
        }
    }
    return nullptr;
}

void OverviewRings::setValues(const Values& values) {
    QList<bool> wasChosen;
    for (const RingTile* tile : tiles()) {
        // Must be asked before `values_` is replaced, since `isChosen` reads the selection from
        // there.
        wasChosen.append(tile->isChosen());
    }
    values_ = values;
    // Tiles are added but not removed: going from three reports to two hides the third tile, and a
    // later third report uses it again.
    while (tiles_.size() < values_.reports.size()) {
        auto* tile = new RingTile(*this, this);
        layout_->addWidget(tile, 1);
        tiles_.append(tile);
    }
    for (qsizetype i = 0; i < tiles_.size(); ++i) {
        if (i < values_.reports.size()) {
            tiles_[i]->setReport(values_.reports[i]);
            // Without animation, as the tile may now stand for another tool and a fade would
            // belong to the one before.
            tiles_[i]->setHovered(hovered_ && *hovered_ == values_.reports[i].id, false);
            tiles_[i]->show();
        } else {
            tiles_[i]->hide();
        }
    }
    setVisible(!values_.reports.isEmpty());
    const QList<RingTile*> shown = tiles();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Runs once every tile has its new report. When the choice moves from the first tile to
        // the third, those two are announced; a tile that was not shown before counts as not
        // chosen.
        if (shown[i]->isChosen() != wasChosen.value(i, false)) {
            ChoiceAccess::announceChosen(shown[i]);
        }
    }
}

void OverviewRings::replay() {
    // Stopped before the progress is set, so that an earlier fill can't carry on over the new
    // value.
    fill_->stop();
    if (reduced_) {
        progress_ = 1;
        update();
        for (RingTile* tile : tiles()) {
            tile->update();
        }
        return;
    }
    progress_ = 0;
    for (RingTile* tile : tiles()) {
        tile->update();
    }
    // The empty rings are drawn first; the fill starts on the next turn.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Two replays in one turn queue two calls, and the second finds the fill already
            // running. If reduced motion has set the progress to 1 in the meantime, the queued
            // start is dropped.
            if (progress_ == 0 && fill_->state() != QAbstractAnimation::Running) {
                fill_->start();
            }
        },
        Qt::QueuedConnection);
}

void OverviewRings::enter(const QString& toolId) {
    hovered_ = toolId;
    for (RingTile* tile : tiles()) {
        // Goes over all shown tiles, so the previous one loses its hover here without waiting for
        // its own leave event.
        tile->setHovered(tile->report().id == toolId, !reduced_);
    }
}

void OverviewRings::leave(const QString& toolId) {
    // A late leave of the tile before must not clear the hover of the tile now under the pointer.
    if (hovered_ != toolId) {
        return;
    }
    hovered_.reset();
    // The tool may have dropped out of the reports while the pointer was on it; then there is no
    // tile to reset.
    if (RingTile* tile = this->tile(toolId)) {
        tile->setHovered(false, !reduced_);
    }
}
