/*
 * Reduces a list of usage items to what one menu bar style shows and paints the result as a
 * clickable card. Data comes in through setPreview, which filters the items with shownItems, keeps
 * the selection and a copy of the look, and asks for a repaint. paintEvent then works from that
 * kept state, the hover flag and the window's colours. A click leaves the selection alone; it
 * changes only when setPreview is called again.
 */
#include "ui/settings/StyleCard.h"

#include "ui/kit/FocusMark.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Symbols.h"
#include "ui/menubar/MenuBarRings.h"
#include "ui/settings/SettingsColors.h"

#include <QPainter>

namespace {

constexpr double kStripHeight = 24;
constexpr double kStripFrame = 34;
constexpr double kPadding = 10;

}  // namespace

StyleCard::Items StyleCard::shownItems(MenuBarStyle style, const Items& items) {
    if (style == MenuBarStyle::oneTool) {
        if (items.isEmpty()) {
            return {};
        }
        const UsageStore::MenuItem& first = items.first();
        // The part before the first "#", empty parts skipped.
        const QStringList parts = first.key.split(QLatin1Char('#'), Qt::SkipEmptyParts);
        // A key of "abc#x" gives the tool "abc" and the weekly key "abc#week"; a key of nothing
        // but "#" gives an empty tool.
        const QString tool = parts.isEmpty() ? QString() : parts.first();
        const QString week = tool + QStringLiteral("#week");
        // Stands only until the loop finds a real weekly item: 40 gives 70, while 85 would give
        // 115 and is held at 100.
        double weekly = std::min(first.percent + 30, 100.0);
        for (const UsageStore::MenuItem& item : items) {
            if (item.key == week) {
                weekly = item.percent;
                break;
            }
        }
        return {{tool, first.percent}, {week, weekly}};
    }
    Items session;
    for (const UsageStore::MenuItem& item : items) {
        if (!item.key.endsWith(QStringLiteral("#week"))) {
            session.append(item);
        }
    }
    return session;
}

StyleCard::StyleCard(MenuBarStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(style), look_(std::make_unique<LabelLook>()) {
    // Comes first, as the accessible name and the object name are read back from text().
    setText(SettingsEnums::rawValue(style));
    setAccessibleName(text());
    setObjectName(QStringLiteral("style:") + text());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCheckable(false);
}

void StyleCard::setPreview(const Items& items, bool selected, const LabelLook& look) {
    items_ = shownItems(style_, items);
    // Compared before the old value is overwritten but announced after, so that isChosen() already
    // gives the new answer.
    const bool changed = selected_ != selected;
    selected_ = selected;
    if (changed) {
        announceChosen(this);
    }
    *look_ = look;
    update();
}

QSize StyleCard::sizeHint() const {
    return QSize(200, int(kPadding + kStripFrame + 8 + 18 + kPadding));
}

void StyleCard::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StyleCard::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void StyleCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const QColor accent = SettingsColors::accent(*this);
    const QColor secondary = SettingsColors::secondary(*this);
    painter.setBrush(selected_ ? SettingsColors::withOpacity(accent, 0.08)
                               : SettingsColors::withOpacity(secondary, hover_ ? 0.10 : 0.05));
    painter.setPen(selected_ ? QPen(SettingsColors::withOpacity(accent, 0.6), 1.5)
                             : QPen(SettingsColors::withOpacity(secondary, 0.2), 1));
    painter.drawRoundedRect(card, 10, 10);

    // The strip: a small dark tray, whatever the window's look.
    const QSizeF label = MenuBarRings::size(items_, style_, *look_);
    // The label gets 8 on each side until the card's padding stops it: in a card 200 wide, a label
    // of 100 makes a strip of 116 and one of 190 is held to 180.
    const double stripWidth = std::min(width() - 2 * kPadding, label.width() + 16);
    QRectF strip(0, 0, stripWidth, kStripHeight);
    strip.moveCenter(QPointF(width() / 2.0, kPadding + kStripFrame / 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 217));
    painter.drawRoundedRect(strip, 6, 6);
    painter.save();
    // A label wider than the strip is still centred, so the clip cuts both its ends evenly; the
    // restore below lifts it before the check and the name are drawn.
    painter.setClipRect(strip.adjusted(2, 0, -2, 0));
    const QPointF origin(strip.center().x() - label.width() / 2,
                         strip.center().y() - MenuBarRings::kHeight / 2);
    MenuBarRings::paint(painter, origin, items_, style_, *look_);
    painter.restore();

    const double rowTop = kPadding + kStripFrame + 8;
    const QRectF check(kPadding, rowTop, 16, 16);
    Symbols::draw(painter,
                  selected_ ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                  check, selected_ ? accent : SettingsColors::withOpacity(secondary, 0.5));
    QFont font =
        KitFont::font(12, selected_ ? KitFont::Weight::semibold : KitFont::Weight::regular);
    painter.setFont(font);
    painter.setPen(SettingsColors::primaryText(*this));
    // One higher and two taller than the check, so that both share a centre line: 51 to 69 against
    // 52 to 68.
    const QRectF words(check.right() + 6, rowTop - 1, width() - check.right() - 6 - kPadding, 18);
    painter.drawText(words, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(words.width())));
    if (hasFocus()) {
        // Inside the outline, so that it shows beside the chosen one's.
        FocusMark::paint(painter, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8.5, palette());
    }
}
