#include "ui/kit/ClearScroll.h"
#include "ui/kit/ScrollFocusMark.h"

#include <QApplication>
#include <QScrollArea>

namespace {

const char* const kFollowsFocus = "meterwickFollowsFocus";

// Qt's own scroll area follows the focus only while it moves between its own controls: Tab from
// outside (a sidebar, a footer) lands on a control below the view and leaves it there.
void bringIntoView(QWidget* old, QWidget* now) {
    // No old focus: the window has just become active again, and the view stays where the user
    // left it.
    if (old == nullptr || now == nullptr) {
        return;
    }
    // The innermost area first, so that each outer one sees where the inner one put it.
    for (QWidget* up = now->parentWidget(); up != nullptr; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (area != nullptr && area->property(kFollowsFocus).toBool() &&
            area->widget() != nullptr && area->widget()->isAncestorOf(now)) {
            area->ensureWidgetVisible(now);
        }
    }
}

}  // namespace

namespace ClearScroll {

void setWidget(QScrollArea* area, QWidget* content) {
    area->setWidget(content);
    // After setWidget, which has just switched the content's filling on.
    content->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->setProperty(kFollowsFocus, true);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        app != nullptr && !app->property(kFollowsFocus).toBool()) {
        app->setProperty(kFollowsFocus, true);
        QObject::connect(app, &QApplication::focusChanged, app, &bringIntoView);
    }
}

QScrollArea* column(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(area, content);
    ScrollFocusMark::attach(area);
    return area;
}

}  // namespace ClearScroll
