#include "ui/kit/TabChain.h"

#include <QWidget>

namespace {

bool isStop(const QWidget& widget) {
    return (widget.focusPolicy() & Qt::TabFocus) != 0;
}

// A control made of others (a spin box and its field) moves as one with `setTabOrder`: the
// widgets inside it are not moved on their own.
bool insideCompound(const QWidget& widget, const QWidget& part) {
    for (const QWidget* up = widget.parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (const QWidget* proxy = up->focusProxy(); proxy != nullptr && up->isAncestorOf(proxy)) {
            return true;
        }
        if (up == &part) {
            break;
        }
    }
    return false;
}

}  // namespace

namespace TabChain {

void order(const QList<QWidget*>& parts) {
    QList<QList<QWidget*>> stops(parts.size());
    QWidget* window = nullptr;
    for (QWidget* part : parts) {
        if (part != nullptr) {
            window = part->window();
            break;
        }
    }
    if (window == nullptr) {
        return;
    }
    // The window's chain holds every widget in it once, in Tab order.
    QWidget* each = window;
    do {
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QWidget* part = parts[i];
            if (part != nullptr && (part == each || part->isAncestorOf(each))) {
                if (isStop(*each) && !insideCompound(*each, *part)) {
                    stops[i].append(each);
                }
                break;
            }
        }
        each = each->nextInFocusChain();
    } while (each != nullptr && each != window);
    QWidget* previous = nullptr;
    for (const QList<QWidget*>& inPart : stops) {
        for (QWidget* stop : inPart) {
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, stop);
            }
            previous = stop;
        }
    }
}

}  // namespace TabChain
