/*
 * Builds the scrolling column of a grouped form and inserts sections into it in the order they are
 * added.
 */
#include "ui/settings/GroupedForm.h"
#include "ui/kit/ClearScroll.h"

#include <QScrollArea>
#include <QVBoxLayout>

GroupedForm::GroupedForm(QWidget* parent) : QWidget(parent) {
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(20, 20, 20, 20);
    column_->setSpacing(20);
    // This stretch stays the last item, and addSection relies on that.
    column_->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ClearScroll::column(content, this));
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
