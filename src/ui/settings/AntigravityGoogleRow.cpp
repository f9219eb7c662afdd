/*
 * Lays out the "Source" row and keeps its error text in step with the Google sign-in. A choice in
 * the picker goes into the stored setting and then makes the store refresh; failureChanged leads
 * to showFailure, which reads the current error again.
 */
#include "ui/settings/AntigravityGoogleRow.h"

#include "readers/antigravity/AntigravityGoogle.h"
#include "store/UsageStore.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/TextTint.h"
#include "ui/settings/AntigravitySource.h"
#include "ui/settings/ViewSetting.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AntigravityGoogleRow::AntigravityGoogleRow(AntigravityGoogle* google, UsageStore& store,
                                           QWidget* parent)
    : QWidget(parent),
      google_(google),
      store_(store),
      picker_(new QComboBox(this)),
      failure_(new QLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    // Beside the picker, so that it names the picker for screen readers too: on this desktop a
    // picker is otherwise announced by its value.
    auto* label = new QLabel(QStringLiteral("Source"), this);
    label->setTextFormat(Qt::PlainText);
    // The label is aligned to the top so that it stays beside the picker when an error appears
    // below; the small margin lowers its text towards the picker's.
    label->setContentsMargins(0, 4, 0, 0);
    label->setBuddy(picker_);
    row->addWidget(label, 0, Qt::AlignTop);
    row->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    picker_->addItems(AntigravitySource::labels());
    picker_->setFixedWidth(190);
    picker_->setAccessibleName(QStringLiteral("Source"));
    line->addWidget(picker_);
    // The stretch keeps the picker at the column's left edge when a wider error stretches the
    // column.
    line->addStretch(1);
    column->addLayout(line);
    // The sign-in's words come from outside (the Google server's error among them).
    failure_->setTextFormat(Qt::PlainText);
    failure_->setWordWrap(true);
    failure_->setFont(KitFont::font(11));
    TextTint::apply(failure_, KitColors::readableText(KitColors::statusRed));
    // Only the error is limited in width, so a long one wraps while the row itself can fill the
    // form.
    failure_->setMaximumWidth(360);
    column->addWidget(failure_);
    row->addLayout(column);

    ViewBinding::bind(picker_, AntigravitySource::setting(store), AntigravitySource::values(),
                      [this](const QString&) { store_.refresh(); });
    if (google_) {
        connect(google_, &AntigravityGoogle::failureChanged, this,
                &AntigravityGoogleRow::showFailure);
    }
    // Shows an error that was already there before the signal was connected.
    showFailure();
}

void AntigravityGoogleRow::showFailure() {
    // A null or destroyed sign-in object counts as no error, and the empty label is hidden so that
    // it takes no space.
    const QString text = google_ ? google_->failure() : QString();
    failure_->setText(text);
    failure_->setVisible(!text.isEmpty());
}
