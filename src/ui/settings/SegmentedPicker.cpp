/*
 * Lays checkable buttons side by side in an exclusive group, whose button ids equal the segments'
 * positions, so the group itself holds the current choice. The picker paints the shared track and
 * the separators, and each segment paints its own raised plate and text on top. A check reaches
 * the outside as activated() unless showing_ says that setCurrentIndex() caused it.
 */
#include "ui/settings/SegmentedPicker.h"

#include "ui/kit/FocusMark.h"
#include "ui/kit/KitFont.h"
#include "ui/settings/SettingsColors.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScopedValueRollback>

namespace {

constexpr double kRadius = 5;
constexpr int kHeight = 22;

class Segment : public QAbstractButton {
public:
    Segment(const QString& text, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        setCheckable(true);
        // Reached by Tab but not by a click, so clicking leaves the keyboard focus where it was.
        setFocusPolicy(Qt::TabFocus);
        setFont(KitFont::font(12));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // Measured in the regular weight, while the chosen segment is painted demi-bold: the 20
        // extra pixels must hold that growth as well as the margins.
        return QSize(metrics.horizontalAdvance(text()) + 20, kHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1 : 0.45);
        // Colours come from the parent's palette, so a segment must have a parent.
        const QWidget& picker = *parentWidget();
        if (isChecked()) {
            const QRectF chosen = QRectF(rect()).adjusted(2, 2, -2, -2);
            painter.setPen(Qt::NoPen);
            // The faint shadow goes first, half a pixel lower, so that the plate covers all but
            // its lower edge.
            painter.setBrush(QColor(0, 0, 0, 30));
            painter.drawRoundedRect(chosen.translated(0, 0.5), kRadius - 1, kRadius - 1);
            painter.setBrush(SettingsColors::isDark(picker) ? QColor(99, 99, 102) : Qt::white);
            painter.drawRoundedRect(chosen, kRadius - 1, kRadius - 1);
        }
        QFont f = font();
        f.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
        painter.setFont(f);
        painter.setPen(SettingsColors::primaryText(picker));
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            // Back to full strength, so that the mark isn't dimmed with a disabled segment.
            painter.setOpacity(1);
            FocusMark::paint(painter, QRectF(rect()), kRadius, picker.palette());
        }
    }
};

}  // namespace

// No segment is checked at first: currentIndex() is -1 until a choice is made or set.
SegmentedPicker::SegmentedPicker(const QStringList& labels, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* segment = new Segment(labels[i], this);
        group_->addButton(segment, i);
        layout->addWidget(segment);
    }
    group_->setExclusive(true);
    // Not `idClicked`: a screen reader's "Toggle" checks the segment without a click. Every way of
    // choosing ends in the check; the one the segment loses, and a reader's toggle of the checked
    // segment (which the group refuses), come as no check and choose nothing.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Going from segment 0 to 2 toggles both, but only the check of 2 is announced, as
        // activated(2).
        if (checked && !showing_) {
            emit activated(id);
        }
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int SegmentedPicker::count() const {
    return int(group_->buttons().size());
}

int SegmentedPicker::currentIndex() const {
    return group_->checkedId();
}

void SegmentedPicker::setCurrentIndex(int index) {
    // The toggles arrive while the check is being moved, so the flag must be up before it; the
    // rollback restores it on both ways out.
    const QScopedValueRollback showing(showing_, true);
    if (index < 0 || index >= count()) {
        // An exclusive group keeps one button checked; lift that while clearing.
        group_->setExclusive(false);
        for (QAbstractButton* b : group_->buttons()) {
            b->setChecked(false);
        }
        group_->setExclusive(true);
        update();
        return;
    }
    // The exclusive group unchecks the former segment by itself. The range check above ensures
    // that the button exists.
    group_->button(index)->setChecked(true);
    update();
}

// Null for an index that has no segment.
QAbstractButton* SegmentedPicker::segment(int index) const {
    return group_->button(index);
}

void SegmentedPicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SettingsColors::withOpacity(SettingsColors::secondary(*this), 0.18));
    painter.drawRoundedRect(QRectF(rect()), kRadius + 1, kRadius + 1);
    // Thin separators between segments that are not beside the chosen one.
    const int chosen = currentIndex();
    painter.setPen(QPen(SettingsColors::withOpacity(SettingsColors::secondary(*this), 0.35), 1));
    for (int i = 1; i < count(); ++i) {
        if (i == chosen || i - 1 == chosen) {
            continue;
        }
        const double x = segment(i)->geometry().left();
        painter.drawLine(QPointF(x, 5), QPointF(x, height() - 5));
    }
}
