#include "ui/menubar/StatusHostingView.h"

QList<QImage> StatusHostingView::images() const {
    QList<QImage> images;
    for (int height : kHeights) {
        images.append(label_.render(height));
    }
    return images;
}
