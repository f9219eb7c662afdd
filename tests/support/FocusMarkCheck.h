#pragma once

#include "ui/kit/KitColors.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QWidget>

// How clearly `widget` shows that it has the keyboard focus: the number of device pixels of its
// area (and a little around it) that change between unfocused and focused by at least 3:1, the
// contrast the accessibility guidelines ask of a focus mark, divided by the pixels of a 1-point
// line around the widget's box. A plain ring of two points inside a rounded shape comes to
// about 1; a faint or half-hidden ring stays well below `kClearFocusMark`. Leaves the focus on
// the widget, scrolled into view.
inline constexpr double kClearFocusMark = 0.75;

inline double focusMarkStrength(QWidget& widget) {
    for (QWidget* up = widget.parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(&widget, 8, 8);
        }
    }
    QCoreApplication::processEvents();
    QWidget* window = widget.window();
    const QRect area =
        QRect(widget.mapTo(window, QPoint(0, 0)), widget.size()).adjusted(-3, -3, 3, 3);
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    QCoreApplication::processEvents();
    const QImage without = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    widget.setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage with = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    if (!widget.hasFocus() || with.size() != without.size()) {
        return 0;
    }
    int changed = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (KitColors::contrast(QColor::fromRgb(with.pixel(x, y)),
                                    QColor::fromRgb(without.pixel(x, y))) >= 3) {
                ++changed;
            }
        }
    }
    const double ratio = with.devicePixelRatio();
    const double line = 2.0 * (widget.width() + widget.height()) * ratio * ratio;
    return changed / line;
}
