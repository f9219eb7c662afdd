#include "ui/kit/ClearScroll.h"

#include <QScrollArea>

namespace ClearScroll {

void setWidget(QScrollArea* area, QWidget* content) {
    area->setWidget(content);
    // After setWidget, which has just switched the content's filling on.
    content->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
}

}  // namespace ClearScroll
