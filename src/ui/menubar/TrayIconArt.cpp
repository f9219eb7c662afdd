#include "ui/menubar/TrayIconArt.h"

#include "model/LimitBar.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/RingView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

namespace {

// The number inside a ring: the whole percent without its sign, "–" when there is none.
QString ringNumber(double percent, bool showsLeft) {
    QString text = LimitBar::percentText(percent, showsLeft);
    text.chop(1);
    return text;
}

void haloText(QPainter& painter, const QString& text, const QRectF& box, double maxPixels,
              const QColor& color, KitFont::Weight weight) {
    QFont font = KitFont::font(maxPixels, weight);
    double width = KitFont::monoDigitWidth(font, text);
    if (width > box.width()) {
        font = KitFont::font(std::max(1.0, maxPixels * box.width() / width), weight);
        width = KitFont::monoDigitWidth(font, text);
    }
    const QFontMetricsF metrics(font);
    // Centre the digits' height (cap height), not the line's, so numbers sit in the middle.
    const double capHeight = metrics.capHeight();
    const QPointF origin(box.center().x() - width / 2, box.center().y() + capHeight / 2);
    const QPainterPath path = KitFont::monoDigitPath(font, text, origin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double halo = std::max(1.0, font.pointSizeF() / 6);
    painter.strokePath(
        path, QPen(QColor(0, 0, 0, 170), halo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(path, color);
    painter.restore();
}

void ringWithNumber(QPainter& painter, const QRectF& square, const UsageStore::MenuItem& item,
                    const QColor& ringColor, const LabelLook& look, double blink) {
    const double line = std::max(1.6, square.width() * 0.13);
    PulsingRing::paint(painter, square, item.percent, ringColor, look, line, blink);
    const double inner = square.width() - 2 * line;
    const QString number = ringNumber(item.percent, look.showsLeft);
    const QColor ink = look.isCritical(item.percent) ? KitColors::systemRed : look.primary;
    QRectF box(0, 0, inner * 0.98, inner);
    box.moveCenter(square.center());
    haloText(painter, number, box, square.width() * 0.5, ink, KitFont::Weight::bold);
}

}  // namespace

QList<int> TrayIconArt::shownItems(const MenuItems& items, MenuBarStyle style) {
    if (items.isEmpty()) {
        return {};
    }
    switch (style) {
        case MenuBarStyle::combined:
            return {largestItem(items).value_or(0)};
        case MenuBarStyle::activity:
        case MenuBarStyle::ringsOnly: {
            QList<int> shown;
            const int limit = style == MenuBarStyle::activity ? 3 : 4;
            for (int i = 0; i < items.size() && i < limit; ++i) {
                shown.append(i);
            }
            return shown;
        }
        case MenuBarStyle::oneTool:
        case MenuBarStyle::ringsAndPercent:
        case MenuBarStyle::percentOnly:
            break;
    }
    return {0};
}

bool TrayIconArt::blinks(const MenuItems& items, MenuBarStyle style, const LabelLook& look) {
    if (style == MenuBarStyle::activity) {
        return false;
    }
    for (int index : shownItems(items, style)) {
        if (look.isCritical(items[index].percent)) {
            return true;
        }
    }
    return false;
}

QImage TrayIconArt::icon(const MenuItems& items, MenuBarStyle style, const LabelLook& look,
                         int pixels, double blink) {
    const int side = std::max(8, pixels);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pixel of air around the drawing, as tray icons have.
    const double pad = std::max(1.0, side / 16.0);
    const QRectF square(pad, pad, side - 2 * pad, side - 2 * pad);
    const QList<int> shown = shownItems(items, style);
    if (shown.isEmpty()) {
        haloText(painter, QStringLiteral("AI"), square.adjusted(0, 0, 0, 0), side * 0.62,
                 look.primary, KitFont::Weight::bold);
        return image;
    }
    auto ringColor = [&](int index) {
        return KitColors::toolRingColor(UsageStore::baseToolID(items[index].key));
    };
    if (style == MenuBarStyle::activity) {
        MenuItems byTool;
        for (int index : shown) {
            byTool.append({UsageStore::baseToolID(items[index].key), items[index].percent});
        }
        ActivityRingsIcon::paint(painter, square, byTool, look);
        return image;
    }
    if (style == MenuBarStyle::ringsOnly) {
        if (shown.size() <= 3) {
            const int rings = int(shown.size());
            const double line = std::max(1.4, square.width() * (rings == 1 ? 0.15 : 0.12));
            const double step = rings == 3 ? line * 1.9 : line * 2.2;
            for (int i = 0; i < rings; ++i) {
                const QRectF ring = square.adjusted(i * step, i * step, -i * step, -i * step);
                PulsingRing::paint(painter, ring, items[shown[i]].percent, ringColor(shown[i]),
                                   look, line, blink);
            }
            return image;
        }
        const double half = square.width() / 2;
        const double line = std::max(1.2, half * 0.2);
        for (int i = 0; i < 4; ++i) {
            const QRectF cell(square.left() + (i % 2) * half, square.top() + (i / 2) * half, half,
                              half);
            PulsingRing::paint(painter, cell.adjusted(0.5, 0.5, -0.5, -0.5),
                               items[shown[i]].percent, ringColor(shown[i]), look, line, blink);
        }
        return image;
    }
    const int index = shown.constFirst();
    ringWithNumber(painter, square, items[index], ringColor(index), look, blink);
    return image;
}

QList<QImage> TrayIconArt::icons(const MenuItems& items, MenuBarStyle style, const LabelLook& look,
                                 double blink) {
    QList<QImage> images;
    for (int pixels : kSizes) {
        images.append(icon(items, style, look, pixels, blink));
    }
    return images;
}

QString TrayIconArt::text(const MenuItems& items, MenuBarStyle style, const LabelLook& look) {
    if (items.isEmpty()) {
        return {};
    }
    auto percent = [&](const UsageStore::MenuItem& item) {
        return LimitBar::percentText(item.percent, look.showsLeft);
    };
    QStringList parts;
    switch (style) {
        case MenuBarStyle::ringsOnly:
            return {};
        case MenuBarStyle::oneTool:
            for (const UsageStore::MenuItem& item : items) {
                parts.append(percent(item));
            }
            break;
        case MenuBarStyle::combined:
            parts.append(percent(items[largestItem(items).value_or(0)]));
            break;
        case MenuBarStyle::activity: {
            const UsageStore::MenuItem& item = items[largestItem(items).value_or(0)];
            const QString mark = toolShortLetters().value(UsageStore::baseToolID(item.key));
            parts.append(mark.isEmpty() ? percent(item) : mark + QLatin1Char(' ') + percent(item));
            break;
        }
        case MenuBarStyle::ringsAndPercent:
        case MenuBarStyle::percentOnly:
            for (const UsageStore::MenuItem& item : items) {
                const bool week = item.key.endsWith(QLatin1String("#week"));
                parts.append(week ? QStringLiteral("W ") + percent(item) : percent(item));
            }
            break;
    }
    return parts.join(QLatin1Char(' '));
}

QString TrayIconArt::guide(const QString& text) {
    static const QRegularExpression number(QStringLiteral("(\\d+|–)%"));
    QString guide = text;
    guide.replace(number, QStringLiteral("100%"));
    return guide;
}
