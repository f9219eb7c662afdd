/*
 * Restyles push buttons and scroll bars over a Fusion base and adds the focus mark to buttons,
 * fields and pickers. Widgets steer it through dynamic properties, which are read again at each
 * paint or size request. A push button is drawn in two passes, bevel and label, and the mark
 * belongs to the bevel. Scroll bar painting and hit testing both take their geometry from
 * subControlRect(), so what is drawn and what reacts to the mouse agree.
 */
#include "ui/kit/KitStyle.h"

#include "ui/kit/BrandArt.h"
#include "ui/kit/FocusMark.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

constexpr double kRadius = 6;
// The thickness of a scroll bar. drawComplexControl() insets the handle by 2.5 on each side, so 6
// of the 11 are filled.
constexpr int kScrollExtent = 11;
// The shortest handle along the bar, however long the content; only a bar shorter than this gets a
// smaller one.
constexpr int kSliderMin = 24;

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// A style may be asked to draw without a widget, so null counts as not prominent, as does a widget
// that lacks the property.
bool prominent(const QWidget* widget) {
    return widget != nullptr && widget->property("prominent").toBool();
}

QColor accent(const QWidget* widget, const QPalette& palette) {
    // A missing property, or one that does not convert to a colour, yields an invalid QColor, and
    // the palette's highlight is used instead.
    const QColor own = widget != nullptr ? widget->property("accent").value<QColor>() : QColor();
    return own.isValid() ? own : palette.color(QPalette::Highlight);
}

void paintBevel(const QStyleOptionButton& option, QPainter& painter, const QWidget* widget) {
    const QPalette& palette = option.palette;
    const bool enabled = option.state & QStyle::State_Enabled;
    // State_On makes a checked button look the same as one held down.
    const bool down = option.state & (QStyle::State_Sunken | QStyle::State_On);
    const bool hover = enabled && (option.state & QStyle::State_MouseOver);
    // The half-pixel inset centres the one-pixel outline on whole pixels, so it stays crisp and
    // inside the rectangle.
    const QRectF tile = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette.color(QPalette::WindowText);
    if (prominent(widget)) {
        QColor fill = accent(widget, palette);
        // The order decides the look: disabled wins over down, and down over hover, so a checked
        // button does not change under the mouse.
        if (!enabled) {
            fill.setAlphaF(0.45f);
        } else if (down) {
            fill = fill.darker(115);
        } else if (hover) {
            fill = fill.lighter(110);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(tile, kRadius, kRadius);
    } else {
        const bool dark = palette.color(QPalette::Window).lightnessF() < 0.5;
        QColor fill = dark ? palette.color(QPalette::Button) : palette.color(QPalette::Base);
        painter.setPen(QPen(withAlpha(text, dark ? 0.16 : 0.2), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(tile, kRadius, kRadius);
        // The veil is the text colour at low opacity, so it darkens a light tile and lightens a
        // dark one without a separate colour for each look.
        if (down || hover) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(text, down ? 0.12 : 0.05));
            painter.drawRoundedRect(tile, kRadius, kRadius);
        }
    }
    // Drawn last so that the fill and the veil cannot cover it, and on the full rectangle rather
    // than the inset tile.
    if (option.state & QStyle::State_HasFocus) {
        FocusMark::paint(painter, QRectF(option.rect), kRadius, palette);
    }
    painter.restore();
}

}  // namespace

// The proxy takes ownership of the Fusion style created here.
KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void KitStyle::setPadding(QWidget* button, int horizontal, int vertical) {
    // sizeFromContents() reads this property back; updateGeometry() tells the layout that the
    // button's size hint may have changed.
    button->setProperty("padding", QSize(horizontal, vertical));
    button->updateGeometry();
}

void KitStyle::install() {
    // QApplication takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new KitStyle);
    QApplication::setWindowIcon(BrandArt::appIcon());
}

void KitStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // Hover states need hover events.
    if (qobject_cast<QPushButton*>(widget) != nullptr || qobject_cast<QScrollBar*>(widget)) {
        widget->setAttribute(Qt::WA_Hover, true);
    }
}

void KitStyle::unpolish(QWidget* widget) {
    QProxyStyle::unpolish(widget);
}

void KitStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element == CE_PushButtonBevel && button != nullptr) {
        if (!(button->features & QStyleOptionButton::Flat)) {
            paintBevel(*button, *painter, widget);
        } else if (button->state & State_HasFocus) {
            // A flat button is its words alone, and the mark around them while it has the focus.
            FocusMark::paint(*painter, QRectF(button->rect), kRadius, button->palette);
        }
        // The base style's bevel is skipped in every case, so a flat button without the focus gets
        // nothing drawn in this pass.
        return;
    }
    if (element == CE_PushButtonLabel && button != nullptr && prominent(widget)) {
        // The option is const and belongs to the caller, so the colour and state changes go into a
        // copy.
        QStyleOptionButton copy = *button;
        copy.palette.setColor(QPalette::ButtonText, copy.palette.color(QPalette::HighlightedText));
        // No extra focus frame: the bevel draws the mark.
        copy.state &= ~State_HasFocus;
        QProxyStyle::drawControl(element, &copy, painter, widget);
        return;
    }
    if (element == CE_PushButtonLabel && button != nullptr) {
        QStyleOptionButton copy = *button;
        copy.state &= ~State_HasFocus;
        // A text button's colour by role, from the palette it has now.
        const QVariant role = widget != nullptr ? widget->property("textRole") : QVariant();
        // The property holds the number of a QPalette::ColorRole. It is looked up at each paint,
        // so the words follow a palette change. Prominent buttons have returned above and ignore
        // it.
        if (role.isValid()) {
            copy.palette.setColor(QPalette::ButtonText,
                                  copy.palette.color(QPalette::ColorRole(role.toInt())));
        }
        QProxyStyle::drawControl(element, &copy, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        // The base style draws first so that the mark lands on top of the control.
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const bool marked =
            control == CC_ComboBox || control == CC_SpinBox || control == CC_ToolButton;
        if (marked && (option->state & State_HasFocus)) {
            FocusMark::paint(*painter, QRectF(option->rect), kRadius, option->palette);
        }
        return;
    }
    const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
    // With nothing to scroll the bar is left blank, without even the hover tint.
    if (!slider.isValid() || bar->minimum == bar->maximum) {
        return;
    }
    const bool hover = (bar->state & State_MouseOver) != 0;
    // Only a hold on the handle itself counts as pressed, not a press on the groove beside it.
    const bool pressed = bar->activeSubControls & SC_ScrollBarSlider && bar->state & State_Sunken;
    const QColor text = bar->palette.color(QPalette::WindowText);
    const double alpha = pressed ? 0.55 : hover ? 0.42 : 0.28;
    const QRectF handle = QRectF(slider).adjusted(2.5, 2.5, -2.5, -2.5);
    // Half the shorter side gives fully round ends: 3 for a handle 6 thick.
    const double radius = std::min(handle.width(), handle.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (hover) {
        painter->setBrush(withAlpha(text, 0.06));
        // At the usual thickness of 11 this tint is 8 across, so a radius one larger than the
        // handle's, 4, rounds its ends fully too.
        painter->drawRoundedRect(QRectF(bar->rect).adjusted(1.5, 1.5, -1.5, -1.5), radius + 1,
                                 radius + 1);
    }
    painter->setBrush(withAlpha(text, alpha));
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A spin box's or a combo box's own field is marked with its box.
    const QWidget* box = widget != nullptr ? widget->parentWidget() : nullptr;
    // A field with no parent, or one drawn without a widget, gives null in both casts and so gets
    // the mark.
    if (element == PE_PanelLineEdit && (option->state & State_HasFocus) &&
        qobject_cast<const QAbstractSpinBox*>(box) == nullptr &&
        qobject_cast<const QComboBox*>(box) == nullptr) {
        FocusMark::paint(*painter, QRectF(option->rect), kRadius, option->palette);
    }
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                          const QWidget* widget) const {
    switch (metric) {
        case PM_ScrollBarExtent:
            return kScrollExtent;
        case PM_ScrollBarSliderMin:
            return kSliderMin;
        case PM_ScrollView_ScrollBarOverlap:
            // No overlap: scroll bars take their own space beside the content instead of lying
            // over it.
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize KitStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const {
    // A missing property gives QSize(-1, -1), which is invalid, while a padding of (0, 0) is valid
    // and still selects the compact size.
    const QSize padding = widget != nullptr ? widget->property("padding").toSize() : QSize();
    // Words of 40×16 with a padding of 10 and 4 make a button of 62×26; the base style's minimum
    // sizes play no part.
    if (type == CT_PushButton && padding.isValid()) {
        // The words, the padding and a point of edge around both, as small as that.
        return size + QSize(2 * padding.width() + 2, 2 * padding.height() + 2);
    }
    // The base style's answer is only ever raised for a push button: words 50 wide get at least
    // 74, and the height is at least 26.
    QSize wanted = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_PushButton) {
        // Room for the rounded tile's edge around the words.
        wanted.setWidth(std::max(wanted.width(), size.width() + 24));
        wanted.setHeight(std::max(wanted.height(), 26));
    }
    return wanted;
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                               SubControl sub, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
    // No arrows: the groove is the whole bar and the handle moves along all of it.
    const QRect all = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? all.width() : all.height();
    const int range = bar->maximum - bar->minimum;
    // Without a range the handle fills the whole bar.
    int handle = length;
    if (range > 0) {
        // A page step of at least 1 keeps the divisor positive, and 64-bit arithmetic keeps the
        // product from overflowing with large page steps.
        const qint64 page = std::max(1, bar->pageStep);
        // The handle's share of the bar is the page's share of the content: length 200, range 300
        // and page 100 give 200 * 100 / 400 = 50.
        handle = int(qint64(length) * page / (range + page));
        // The lower bound is capped at the length because std::clamp() needs its bounds in order,
        // which a bar shorter than kSliderMin would break.
        handle = std::clamp(handle, std::min(kSliderMin, length), length);
    }
    // The handle travels over the length it does not fill. In the example above that is 150, so
    // position 150 of 0 to 300 starts it at 75 and the end of the range brings it flush with the
    // bar's end.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                              length - handle, bar->upsideDown);
    // Turns a stretch along the bar into a rectangle over its full thickness, so the cases below
    // need not know the orientation.
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(all.left() + from, all.top(), size, all.height())
                          : QRect(all.left(), all.top() + from, all.width(), size);
    };
    switch (sub) {
        case SC_ScrollBarGroove:
            return all;
        case SC_ScrollBarSlider:
            return along(start, handle);
        case SC_ScrollBarSubPage:
            return along(0, start);
        case SC_ScrollBarAddPage:
            // This takes what the sub page and the handle leave, 75 in the example, so the three
            // parts cover the bar with no gap or overlap.
            return along(start + handle, length - start - handle);
        case SC_ScrollBarAddLine:
        case SC_ScrollBarSubLine:
        case SC_ScrollBarFirst:
        case SC_ScrollBarLast:
            return {};
        default:
            return QProxyStyle::subControlRect(control, option, sub, widget);
    }
}

QStyle::SubControl KitStyle::hitTestComplexControl(ComplexControl control,
                                                   const QStyleOptionComplex* option,
                                                   const QPoint& point,
                                                   const QWidget* widget) const {
    if (control != CC_ScrollBar) {
        return QProxyStyle::hitTestComplexControl(control, option, point, widget);
    }
    // These parts tile the bar, so at most one holds the point, and SC_None is left for points
    // outside it.
    for (const SubControl sub : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
        if (subControlRect(control, option, sub, widget).contains(point)) {
            return sub;
        }
    }
    return SC_None;
}
