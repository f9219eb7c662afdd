/*
 * Draws a selectable box for one menu-bar style, with a radio mark, a name and a sample label.
 * Mouse, keyboard and accessibility all end in the same choose callback, which receives the style.
 * The box does not select itself: it changes its look only when setSelected is called from
 * outside. The radio mark reads the box's own flag at each paint, so setSelected needs only to
 * store the flag and request a repaint.
 */
#include "ui/onboarding/StyleOption.h"

#include "ui/kit/FocusMark.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Symbols.h"
#include "ui/menubar/MenuBarRings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The label as the tray would draw it for claude at 64 and codex at 12, on a dark chip.
class StylePreview : public QWidget {
public:
    StylePreview(MenuBarStyle style, QWidget* parent) : QWidget(parent), style_(style) {
        const QSizeF label = MenuBarRings::size(items(), style_, LabelLook());
        // The extra 16 and 8 are a border of 8 at each side and 4 above and below, matching the
        // origin (8, 4) used in paintEvent. Rounding up keeps a fractional label size from being
        // cut off.
        setFixedSize(int(std::ceil(label.width())) + 16, int(std::ceil(label.height())) + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.85f));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        MenuBarRings::paint(painter, QPointF(8, 4), items(), style_, LabelLook());
    }

private:
    // Shared by the constructor and paintEvent, so the measured size fits what is painted.
    static QList<UsageStore::MenuItem> items() {
        return {{QStringLiteral("claude"), 64}, {QStringLiteral("codex"), 12}};
    }

    MenuBarStyle style_;
};

class RadioMark : public QWidget {
public:
    // Keeps a reference, not a copy, so a change of the flag shows at the next paint. The flag
    // must live as long as the mark can paint; a temporary must not be passed.
    RadioMark(const bool& selected, QWidget* parent) : QWidget(parent), selected_(selected) {
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor secondary = palette().color(QPalette::WindowText);
        secondary.setAlphaF(0.55f);
        Symbols::draw(
            painter,
            selected_ ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
            QRectF(rect()), selected_ ? palette().color(QPalette::Highlight) : secondary);
    }

private:
    const bool& selected_;
};

}  // namespace

StyleOption::StyleOption(MenuBarStyle style, std::function<void(MenuBarStyle)> choose,
                         QWidget* parent)
    : RoundedBox(10, faint(0.06), parent), style_(style), choose_(std::move(choose)) {
    setObjectName(QStringLiteral("styleOption-") + SettingsEnums::rawValue(style));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(SettingsEnums::rawValue(style));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    mark_ = new RadioMark(selected_, this);
    row->addWidget(mark_);
    auto* name = new QLabel(SettingsEnums::rawValue(style), this);
    name->setTextFormat(Qt::PlainText);
    name->setFont(KitFont::font(13, KitFont::Weight::semibold));
    row->addWidget(name);
    row->addStretch(1);
    row->addWidget(new StylePreview(style, this));
}

void StyleOption::setSelected(bool selected) {
    const bool changed = selected_ != selected;
    selected_ = selected;
    // A function of the palette rather than a fixed colour, so the accent is taken from the
    // palette it is given.
    setFill(selected ? Fill([](const QPalette& palette) {
        QColor accent = palette.color(QPalette::Highlight);
        accent.setAlphaF(0.1f);
        return accent;
    })
                     : faint(0.06));
    mark_->update();
    // Announced only on a real change, in either direction; setting the same state again stays
    // silent.
    if (changed) {
        announceChosen(this);
    }
}

void StyleOption::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void StyleOption::mouseReleaseEvent(QMouseEvent* event) {
    // The choice falls on release and only inside the box, so dragging off before letting go
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        choose_(style_);
    }
}

void StyleOption::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose_(style_);
            event->accept();
            return;
        default:
            RoundedBox::keyPressEvent(event);
    }
}

void StyleOption::focusInEvent(QFocusEvent* event) {
    // The focus mark is drawn by paintEvent according to hasFocus, so gaining or losing focus
    // needs a repaint.
    update();
    RoundedBox::focusInEvent(event);
}

void StyleOption::focusOutEvent(QFocusEvent* event) {
    update();
    RoundedBox::focusOutEvent(event);
}

void StyleOption::paintEvent(QPaintEvent* event) {
    RoundedBox::paintEvent(event);
    // Drawn after the base class so that it lies over the fill; the radius 10 is the one given to
    // RoundedBox in the constructor.
    if (hasFocus()) {
        QPainter painter(this);
        FocusMark::paint(painter, QRectF(rect()), 10, palette());
    }
}
