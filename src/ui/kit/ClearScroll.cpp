/*
 * Builds see-through scroll areas by handing over the content first and clearing the background
 * fills afterwards, then attaches the focus helpers to the finished area.
 */
#include "ui/kit/ClearScroll.h"
#include "ui/kit/ScrollFocusMark.h"
#include "ui/kit/ScrollFollowsFocus.h"

#include <QScrollArea>

namespace ClearScroll {

void setWidget(QScrollArea* area, QWidget* content) {
    area->setWidget(content);
    // After setWidget, which has just switched the content's filling on.
    content->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
}

QScrollArea* column(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // Resizable content takes the viewport's width, which matters because the horizontal scroll
    // bar is off.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(area, content);
    ScrollFollowsFocus::attach(area);
    ScrollFocusMark::attach(area);
    return area;
}

}  // namespace ClearScroll
