#include "ui/settings/GroupedSection.h"

#include "ui/kit/KitFont.h"
#include "ui/settings/SettingsColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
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
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius,
                                kCardRadius);
    }
};

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(),
                         SettingsColors::withOpacity(SettingsColors::secondary(*this), 0.22));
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
    line->addWidget(text);
    line->addStretch(1);
    line->addWidget(control);
    addRow(row);
    return row;
}

void GroupedSection::addRow(QWidget* content) {
    if (rows_->count() > 0) {
        rows_->addWidget(new Divider(card_));
    }
    content->setParent(card_);
    rows_->addWidget(content);
}

void GroupedSection::setFooter(const QString& text) {
    footer_->setText(text);
    footer_->setVisible(!text.isEmpty());
}

GroupedForm::GroupedForm(QWidget* parent) : QWidget(parent) {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(20, 20, 20, 20);
    column_->setSpacing(20);
    column_->addStretch(1);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

GroupedSection* GroupedForm::addSection(const QString& header) {
    auto* section = new GroupedSection(header);
    addSection(section);
    return section;
}

void GroupedForm::addSection(GroupedSection* section) {
    // Before the stretch that keeps the sections at the top.
    column_->insertWidget(column_->count() - 1, section);
}
