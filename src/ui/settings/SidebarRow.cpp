/*
 * Draws one sidebar row from its selected, hover and keyboard-focus flags. A click doesn't select
 * the row: it only emits the button's signal, and the owner answers by calling setSelected() on
 * its rows. focusInEvent() notes how the focus arrived, and setSelected() clears that note once a
 * page has been chosen.
 */
#include "ui/settings/SidebarRow.h"

#include "ui/kit/FocusMark.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Symbols.h"
#include "ui/settings/SettingsColors.h"

#include <QFocusEvent>
#include <QPainter>

SidebarRow::SidebarRow(const QString& title, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    setText(title);
    setAccessibleName(title);
    // Tab alone gives focus, so a mouse click on a row leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void SidebarRow::setSelected(bool selected) {
    // A page chosen since the row was reached by Tab (or since the focus fell to it from a
    // control that went away): the focus it kept is no longer where the user works, and a mark
    // there would be stale.
    if (selected_ != selected || keyboardFocus_) {
        // Kept because selected_ is overwritten next. A call that only clears the focus mark
        // repaints but announces nothing.
        const bool changed = selected_ != selected;
        selected_ = selected;
        keyboardFocus_ = false;
        update();
        if (changed) {
            announceChosen(this);
        }
    }
}

QSize SidebarRow::sizeHint() const {
    return QSize(160, 30);
}

void SidebarRow::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarRow::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Any other reason clears the flag, so the ring doesn't return when the window merely becomes
// active again. Losing focus needs no handler, as painting also asks hasFocus().
void SidebarRow::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(rect());
    const QColor accent = SettingsColors::accent(*this);
    if (selected_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawRoundedRect(row, 7, 7);
    } else if (hover_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(SettingsColors::withOpacity(SettingsColors::secondary(*this), 0.12));
        painter.drawRoundedRect(row, 7, 7);
    }
    const QColor ink = selected_ ? QColor(Qt::white) : SettingsColors::primaryText(*this);
    // The symbol in a 20-wide frame, 13 high.
    const QRectF symbolFrame(10, (row.height() - 15) / 2, 20, 15);
    Symbols::draw(painter, symbol_, symbolFrame, selected_ ? QColor(Qt::white) : accent);
    painter.setPen(ink);
    painter.setFont(
        KitFont::font(13, selected_ ? KitFont::Weight::semibold : KitFont::Weight::regular));
    // The title starts at 40, which is 10 past the symbol's frame, and stops 10 short of the right
    // edge: a 160-wide row leaves it 110.
    painter.drawText(QRectF(40, 0, row.width() - 50, row.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus() && keyboardFocus_) {
        FocusMark::paint(painter, row, 7, palette());
    }
}
