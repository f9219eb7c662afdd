/*
 * Measures and draws the menu-bar label with one routine for both jobs. size() and paint() each
 * build a Run and pass it to layout(), which picks the cells for the style; every element advances
 * the run's x by the same amount whether or not there is a painter, so the measured width matches
 * what is drawn. The cells in turn use the two ring painters, which judge criticality by the share
 * used even where the arc or the number shows the share left.
 */
#include "ui/menubar/MenuBarRings.h"

#include "model/LimitBar.h"
#include "platform/Defaults.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/RingView.h"
#include "ui/kit/ToolImages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

LabelLook LabelLook::fromSettings(const Defaults& defaults, const Defaults& groupDefaults) {
    // Only these two values come from settings, each from its own store; the colours and the halo
    // keep the struct's defaults.
    LabelLook look;
    look.showsLeft = groupDefaults.boolean(QStringLiteral("dashShowLeft")).value_or(false);
    look.criticalLevel = criticalLevelFrom(defaults);
    return look;
}

double LabelLook::criticalLevelFrom(const Defaults& defaults) {
    const std::optional<double> level = defaults.number(QStringLiteral("alertCriticalLevel"));
    // NaN already fails the test against 0, but infinity passes it and would leave every finite
    // share below the level, so it needs its own test.
    return level && *level > 0 && std::isfinite(*level) ? *level : 90.0;
}

const QMap<QString, QString>& toolShortLetters() {
    static const QMap<QString, QString> letters{
        {QStringLiteral("claude"), QStringLiteral("C")},
        {QStringLiteral("codex"), QStringLiteral("Cx")},
        {QStringLiteral("gemini"), QStringLiteral("A")},
        {QStringLiteral("grok"), QStringLiteral("X")},
        {QStringLiteral("cursor"), QStringLiteral("Cu")},
    };
    return letters;
}

std::optional<int> largestItem(const MenuItems& items) {
    std::optional<int> best;
    for (int i = 0; i < items.size(); ++i) {
        if (std::isnan(items[i].percent)) {
            continue;  // it would win or lose every comparison
        }
        // The strict comparison keeps the earlier of equal shares: 30, NaN, 70, 70 gives index 2.
        if (!best || items[i].percent > items[*best].percent) {
            best = i;
        }
    }
    return best;
}

double PulsingRing::fillFraction(double percent, bool showsLeft) {
    const double shown = showsLeft ? 100 - percent : percent;
    // NaN fails both range tests, and std::max would hand it on as the arc's length, so it is
    // caught here. With showsLeft, 120 % used becomes -20 and gives an empty arc.
    if (std::isnan(shown) || shown <= 0) {
        return 0;
    }
    if (shown > 100) {
        return 1;
    }
    // The floor keeps small shares visible: 3 gives 0.05 instead of 0.03, while 40 gives 0.4.
    return std::max(shown / 100, 0.05);
}

void PulsingRing::paint(QPainter& painter, const QRectF& square, double percent,
                        const QColor& color, const LabelLook& look, double lineWidth,
                        double opacity) {
    const bool critical = look.isCritical(percent);
    // A stroke spreads half its width to either side of its path, so the circle is inset by that
    // half: a 13-point square with a 2.5 line gets a circle 10.5 across.
    const QRectF circle =
        square.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied into the painter's present opacity, so a fade set by the caller still holds. The
    // blink dims the whole ring, halo and track included, but only when it is critical.
    painter.setOpacity(painter.opacity() * (critical ? opacity : 1));
    if (look.halo) {
        // Drawn first and 1.2 wider than the track, so that 0.6 of dark shows on either side of
        // it.
        strokeRingTrack(painter, circle, QColor(0, 0, 0, 70), lineWidth + 1.2);
    }
    QColor track = look.primary;
    track.setAlphaF(0.18f);
    if (look.halo) {
        track.setAlphaF(0.30f);
    }
    strokeRingTrack(painter, circle, track, lineWidth);
    // The arc's length follows showsLeft but its colour does not: at 95 % used and a level of 90
    // the arc is red, and with showsLeft it covers only 0.05 of the circle.
    strokeRingArc(painter, circle, fillFraction(percent, look.showsLeft),
                  critical ? KitColors::systemRed : color, lineWidth);
    painter.restore();
}

double ActivityRingsIcon::fillFraction(double percent) {
    if (std::isnan(percent) || percent <= 0) {
        return 0;
    }
    if (percent > 100) {
        return 1;
    }
    return std::max(percent / 100, 0.06);
}

double ActivityRingsIcon::lineWidth(int rings) {
    return rings >= 3 ? 2.4 : 2.8;
}

double ActivityRingsIcon::ringSide(int index, int rings, double side) {
    const double line = lineWidth(rings) * side / 18;
    const double step = 2 * line + 0.9 * side / 18;
    return side - index * step - line;
}

void ActivityRingsIcon::paint(QPainter& painter, const QRectF& square, const MenuItems& items,
                              const LabelLook& look) {
    // Items after the third are not drawn; the count also sets the line width, so it must be the
    // clamped one that ringSide gets too.
    const int rings = int(std::min<qsizetype>(items.size(), 3));
    const double scale = square.width() / 18;
    const double line = lineWidth(rings) * scale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < rings; ++i) {
        const double side = ringSide(i, rings, square.width());
        QRectF frame(0, 0, side, side);
        frame.moveCenter(square.center());
        // The frame is the stroke's outer edge; the circle runs through the middle of the line.
        const QRectF circle = frame.adjusted(line / 2, line / 2, -line / 2, -line / 2);
        const QString tool = UsageStore::baseToolID(items[i].key);
        const QColor color = KitColors::toolRingColor(tool);
        // Only the outermost ring gets a halo, and it is painted before the inner rings, so it
        // can't darken them.
        if (look.halo && i == 0) {
            strokeRingTrack(painter, circle, QColor(0, 0, 0, 70), line + 1.2);
        }
        // The track is a faint tint of the tool's own colour, not of the look's ink, so a ring can
        // be told apart even when its arc is empty.
        QColor track = color;
        track.setAlphaF(0.28f);
        strokeRingTrack(painter, circle, track, line);
        strokeRingArc(painter, circle, fillFraction(items[i].percent),
                      look.isCritical(items[i].percent) ? KitColors::statusRed : color, line);
    }
    painter.restore();
}

namespace {

constexpr double kTextPixels = 12;

QFont percentFont() {
    return KitFont::font(kTextPixels, KitFont::Weight::medium);
}

QFont markFont() {
    return KitFont::font(kTextPixels, KitFont::Weight::semibold);
}

// Lays out or paints one horizontal run of the label. With no painter it only measures.
class Run {
public:
    // Keeps a reference to the look, which must outlive the run; size() and paint() hold it for
    // the whole layout.
    Run(QPainter* painter, const LabelLook& look, double blink)
        : painter_(painter), look_(look), blink_(blink) {}

    double x = 0;

    void gap(double points) { x += points; }

    void text(const QString& text, const QFont& font, const QColor& color) {
        const double width = KitFont::monoDigitWidth(font, text);
        if (painter_) {
            // Centres the box of ascent and descent in the label's height: with an ascent of 12
            // and a descent of 4 the baseline is 9 + 4 = 13, so the box runs from 1 to 17.
            const QFontMetricsF metrics(font);
            const double baseline =
                MenuBarRings::kHeight / 2 + (metrics.ascent() - metrics.descent()) / 2;
            const QPainterPath path = KitFont::monoDigitPath(font, text, QPointF(x, baseline));
            painter_->save();
            painter_->setRenderHint(QPainter::Antialiasing);
            // The outline goes under the fill, which covers its inner half, so about 0.8 of dark
            // remains around the glyphs.
            if (look_.halo) {
                painter_->strokePath(path, QPen(QColor(0, 0, 0, 150), 1.6, Qt::SolidLine,
                                                Qt::RoundCap, Qt::RoundJoin));
            }
            painter_->fillPath(path, color);
            painter_->restore();
        }
        // Outside the painter test, as in the other elements: a width added only while painting
        // would make size() too small.
        x += width;
    }

    void ring(double percent, const QColor& color) {
        if (painter_) {
            PulsingRing::paint(*painter_, QRectF(x, (MenuBarRings::kHeight - 13) / 2, 13, 13),
                               percent, color, look_, 2.5, blink_);
        }
        x += 13;
    }

    void icon(const QImage& image) {
        if (painter_) {
            const QRectF frame(x, (MenuBarRings::kHeight - 14) / 2, 14, 14);
            QPainterPath shape;
            shape.addRoundedRect(frame, 3.5, 3.5);
            painter_->save();
            painter_->setRenderHint(QPainter::Antialiasing);
            painter_->setRenderHint(QPainter::SmoothPixmapTransform);
            // The clip rounds the image's corners; restore() below brings back the clip the
            // painter had before.
            painter_->setClipPath(shape);
            painter_->drawImage(frame, image);
            painter_->setClipping(false);
            QPainterPath inner;
            // The border is inset by half its 0.8 pen, so its outer edge falls on the image's
            // edge; the corner radius shrinks with it, from 3.5 to 3.1.
            inner.addRoundedRect(frame.adjusted(0.4, 0.4, -0.4, -0.4), 3.1, 3.1);
            painter_->setPen(QPen(QColor(255, 255, 255, 140), 0.8));
            painter_->setBrush(Qt::NoBrush);
            painter_->drawPath(inner);
            painter_->restore();
        }
        // The 2 points after the image add to the gap of 4 that ringCell puts before its next
        // part, so 6 separate them.
        x += 14 + 2;
    }

    void activity(const MenuItems& items) {
        if (painter_) {
            // Gets no blink value, so these rings stay steady while critical.
            ActivityRingsIcon::paint(*painter_, QRectF(x, 0, 18, 18), items, look_);
        }
        x += 18;
    }

    QColor percentColor(double percent) const {
        return look_.isCritical(percent) ? KitColors::systemRed : look_.primary;
    }
    const LabelLook& look() const { return look_; }

private:
    QPainter* painter_;
    const LabelLook& look_;
    double blink_;
};

// One item as image, ring and number. The style drops the ring or the number, and a tool without
// an image drops that too; `part` adds its gap only between parts that are present, so a missing
// one leaves no hole at the front.
void ringCell(Run& run, const UsageStore::MenuItem& item, MenuBarStyle style, const QString& mark) {
    const QString tool = UsageStore::baseToolID(item.key);
    bool first = true;
    auto part = [&] {
        if (!first) {
            run.gap(4);
        }
        first = false;
    };
    if (const std::optional<QImage> image = ToolImages::toolImage(tool)) {
        part();
        run.icon(*image);
    }
    if (style != MenuBarStyle::percentOnly) {
        part();
        run.ring(item.percent, KitColors::toolRingColor(tool));
    }
    if (style != MenuBarStyle::ringsOnly) {
        part();
        // The mark belongs to the number and sits closer to it, 2 points, than the parts do to
        // each other.
        if (!mark.isEmpty()) {
            run.text(mark, markFont(), run.look().primary);
            run.gap(2);
        }
        run.text(LimitBar::percentText(item.percent, run.look().showsLeft), percentFont(),
                 run.percentColor(item.percent));
    }
}

// A weekly item beside its tool: no image, and a violet ring instead of the tool's colour, since
// the cell before it already names the tool.
void weekCell(Run& run, const UsageStore::MenuItem& item) {
    run.ring(item.percent, KitColors::weekViolet);
    run.gap(4);
    run.text(LimitBar::percentText(item.percent, run.look().showsLeft), percentFont(),
             run.percentColor(item.percent));
}

void layout(Run& run, const MenuItems& items, MenuBarStyle style) {
    run.gap(MenuBarRings::kMargin);
    // Must return before the styles are handled: constFirst() and items[largest.value_or(0)] below
    // need at least one item.
    if (items.isEmpty()) {
        run.text(QStringLiteral("AI"), KitFont::font(13, KitFont::Weight::medium),
                 run.look().primary);
        run.gap(MenuBarRings::kMargin);
        return;
    }
    bool firstChild = true;
    auto child = [&] {
        if (!firstChild) {
            run.gap(10);
        }
        firstChild = false;
    };
    const std::optional<int> largest = largestItem(items);
    switch (style) {
        case MenuBarStyle::oneTool:
            child();
            ringCell(run, items.constFirst(), style, QString());
            // This style takes the first item as the tool's main number and the others as weekly
            // ones, going by their order and not by their keys.
            for (int i = 1; i < items.size(); ++i) {
                run.gap(6);
                weekCell(run, items[i]);
            }
            break;
        case MenuBarStyle::combined:
            child();
            // When no share is a number, largestItem gives nothing and the first item stands in.
            ringCell(run, items[largest.value_or(0)], style, QString());
            break;
        case MenuBarStyle::activity: {
            child();
            MenuItems byTool;
            for (const UsageStore::MenuItem& item : items) {
                byTool.append({UsageStore::baseToolID(item.key), item.percent});
            }
            run.activity(byTool);
            if (!items.isEmpty()) {
                child();
                const UsageStore::MenuItem& item = items[largest.value_or(0)];
                // The letters are keyed by the base tool id; for a tool without an entry value()
                // gives an empty string, and only the number shows.
                run.text(toolShortLetters().value(UsageStore::baseToolID(item.key)), percentFont(),
                         run.look().secondary);
                run.gap(2);
                // This number follows showsLeft, while the rings beside it fill by the share used:
                // at 70 % used the arc covers 0.7 of its circle and the number can stand for the
                // 30 left.
                run.text(LimitBar::percentText(item.percent, run.look().showsLeft), percentFont(),
                         run.percentColor(item.percent));
            }
            break;
        }
        case MenuBarStyle::ringsAndPercent:
        case MenuBarStyle::ringsOnly:
        case MenuBarStyle::percentOnly:
            for (const UsageStore::MenuItem& item : items) {
                child();
                const bool week = item.key.endsWith(QLatin1String("#week"));
                ringCell(
                    run, item, style,
                    week && style != MenuBarStyle::ringsOnly ? QStringLiteral("W") : QString());
            }
            break;
    }
    run.gap(MenuBarRings::kMargin);
}

}  // namespace

QSizeF MenuBarRings::size(const MenuItems& items, MenuBarStyle style, const LabelLook& look) {
    // The blink value has no effect here, as nothing is painted. One item with an image in the
    // ringsOnly style measures 6 + 16 + 4 + 13 + 6 = 45 points.
    Run run(nullptr, look, 1);
    layout(run, items, style);
    return QSizeF(run.x, kHeight);
}

void MenuBarRings::paint(QPainter& painter, QPointF origin, const MenuItems& items,
                         MenuBarStyle style, const LabelLook& look, double blink) {
    painter.save();
    // The run lays out from 0, so the origin is applied by moving the painter.
    painter.translate(origin);
    Run run(&painter, look, blink);
    layout(run, items, style);
    painter.restore();
}
