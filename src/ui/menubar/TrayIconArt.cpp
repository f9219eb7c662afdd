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

// The ground under the number: a dark disc, so that light digits read on a light panel as well as
// on a dark one (no tray tells us its colour).
void disc(QPainter& painter, const QRectF& square) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(TrayIconArt::kGround);
    painter.drawEllipse(square);
    painter.restore();
}

void ringWithNumber(QPainter& painter, const QRectF& square, double percent,
                    const QColor& ringColor, const LabelLook& look, double blink) {
    const double line = std::max(1.6, square.width() * 0.13);
    disc(painter, square);
    PulsingRing::paint(painter, square, percent, ringColor, look, line, blink);
    const double inner = square.width() - 2 * line;
    const QString number = ringNumber(percent, look.showsLeft);
    const QColor ink = look.isCritical(percent) ? KitColors::systemRed : look.primary;
    QRectF box(0, 0, inner * 0.98, inner);
    box.moveCenter(square.center());
    haloText(painter, number, box, square.width() * 0.5, ink, KitFont::Weight::bold);
}

}  // namespace

QList<int> TrayIconArt::shownItems(const MenuItems& items, MenuBarStyle style) {
    Q_UNUSED(style);
    if (items.isEmpty()) {
        return {};
    }
    // A square of 16 to 24 pixels holds one ring and its number: the one nearest its limit, so
    // that a critical number is never left out, whatever the style puts first.
    return {largestItem(items).value_or(0)};
}

bool TrayIconArt::blinks(const MenuItems& items, MenuBarStyle style, const LabelLook& look) {
    for (int index : shownItems(items, style)) {
        if (look.isCritical(items[index].percent)) {
            return true;
        }
    }
    return false;
}

QColor TrayIconArt::ringColor(const MenuItems& items, MenuBarStyle style, int index) {
    // The one-tool style draws its further numbers (the week) in violet.
    if (style == MenuBarStyle::oneTool && index > 0) {
        return KitColors::weekViolet;
    }
    return KitColors::toolRingColor(UsageStore::baseToolID(items[index].key));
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
        disc(painter, square);
        haloText(painter, QStringLiteral("AI"), square.adjusted(side * 0.14, 0, -side * 0.14, 0),
                 side * 0.5, look.primary, KitFont::Weight::bold);
        return image;
    }
    const int index = shown.constFirst();
    ringWithNumber(painter, square, items[index].percent, ringColor(items, style, index), look,
                   blink);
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
    if (items.isEmpty() || style == MenuBarStyle::ringsOnly) {
        return {};
    }
    QList<int> said;
    if (style == MenuBarStyle::combined || style == MenuBarStyle::activity) {
        said.append(largestItem(items).value_or(0));
    } else {
        for (int i = 0; i < items.size(); ++i) {
            said.append(i);
        }
    }
    // Each number says whose it is: the tool's mark starts its group, "W" marks a weekly
    // number, and " · " parts the tools.
    QStringList groups;
    QString previousTool;
    for (int index : said) {
        const UsageStore::MenuItem& item = items[index];
        const QString tool = UsageStore::baseToolID(item.key);
        const bool week = item.key.endsWith(QLatin1String("#week"));
        QStringList words;
        if (groups.isEmpty() || tool != previousTool) {
            const QString mark = toolShortLetters().value(tool);
            if (!mark.isEmpty()) {
                words.append(mark);
            }
            groups.append(QString());
        }
        if (week) {
            words.append(QStringLiteral("W"));
        }
        words.append(LimitBar::percentText(item.percent, look.showsLeft));
        QString& group = groups.last();
        group += (group.isEmpty() ? QString() : QStringLiteral(" ")) + words.join(QLatin1Char(' '));
        previousTool = tool;
    }
    return groups.join(QStringLiteral(" · "));
}

QString TrayIconArt::guide(const QString& text) {
    static const QRegularExpression number(QStringLiteral("(\\d+|–)%"));
    QString guide = text;
    guide.replace(number, QStringLiteral("100%"));
    return guide;
}
