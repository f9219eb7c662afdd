/*
 * Builds one section of a settings form: a header, a painted card that holds the rows, and a
 * footer. The constructor fixes the layout, and rows are then appended to the card through addRow.
 * The labelled form of addRow wraps its control in a row and passes it to the plain one, so
 * dividers are handled in one place. Header and footer are hidden while their text is empty.
 */
#include "ui/settings/GroupedSection.h"

#include "ui/kit/KitFont.h"
#include "ui/settings/SettingsColors.h"
#include "ui/settings/SettingsDivider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kCardRadius = 8;

class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = SettingsColors::isDark(*this);
        painter.setPen(
            QPen(SettingsColors::withOpacity(SettingsColors::secondary(*this), 0.22), 1));
        painter.setBrush(dark ? QColor(255, 255, 255, 14) : QColor(255, 255, 255));
        // The one-pixel pen is centred on the path, so the half-pixel inset keeps the border
        // inside the widget and on whole pixels: a card 100 wide is outlined from 0.5 to 99.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius,
                                kCardRadius);
    }
};

QLabel* secondaryLabel(QWidget* parent, double pixels, KitFont::Weight weight) {
    auto* label = new QLabel(parent);
    label->setFont(KitFont::font(pixels, weight));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

}  // namespace

// The rows' layout is created on card_, so the class must declare card_ before rows_.
GroupedSection::GroupedSection(const QString& header, QWidget* parent)
    : QWidget(parent),
      header_(secondaryLabel(this, 13, KitFont::Weight::semibold)),
      card_(new Card(this)),
      rows_(new QVBoxLayout(card_)),
      footer_(secondaryLabel(this, 12, KitFont::Weight::regular)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    header_->setText(header);
    // Replaces the dimmer role that secondaryLabel sets, which the footer keeps.
    header_->setForegroundRole(QPalette::WindowText);
    header_->setVisible(!header.isEmpty());
    header_->setContentsMargins(2, 0, 0, 0);
    footer_->setVisible(false);
    footer_->setContentsMargins(2, 0, 0, 0);
    rows_->setContentsMargins(12, 2, 12, 2);
    rows_->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(card_);
    layout->addWidget(footer_);
}

QWidget* GroupedSection::addRow(const QString& label, QWidget* control) {
    auto* row = new QWidget(card_);
    row->setMinimumHeight(34);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(8);
    auto* text = new QLabel(label, row);
    text->setTextFormat(Qt::PlainText);
    text->setFont(KitFont::font(13));
    // The row's words name its control for a screen reader, which would say only "check box".
    text->setBuddy(control);
    // A name the control already has is kept, so a page can give a fuller one before adding the
    // row.
    if (control->accessibleName().isEmpty()) {
        control->setAccessibleName(label);
    }
    line->addWidget(text);
    line->addStretch(1);
    line->addWidget(control);
    addRow(row);
    return row;
}

void GroupedSection::addRow(QWidget* content) {
    // A divider goes before each row but the first, so three rows make five layout items and none
    // ends the card with a line.
    if (rows_->count() > 0) {
        rows_->addWidget(new SettingsDivider(Qt::Horizontal, card_, 0.22));
    }
    // The card becomes the parent and deletes the row with itself, so callers may pass a widget
    // without one.
    content->setParent(card_);
    rows_->addWidget(content);
}

void GroupedSection::setFooter(const QString& text) {
    footer_->setText(text);
    footer_->setVisible(!text.isEmpty());
}
