/*
 * Renders the label's icon at the tray sizes and hands the pictures out only when its look has
 * changed. lookKey() reduces the look to a string, which is compared with the last one and also
 * finds pictures already drawn.
 */
#include "ui/menubar/StatusHostingView.h"

QList<QImage> StatusHostingView::images() const {
    QList<QImage> images;
    for (int height : kHeights) {
        images.append(label_.squareIcon(height));
    }
    return images;
}

QString StatusHostingView::lookKey() const {
    // Everything the icon is drawn from; the same key draws the same pictures.
    const LabelLook look = label_.look();
    QString key = QString::number(int(label_.style()));
    key += QLatin1Char('|') + QString::number(look.showsLeft) + QLatin1Char('|') +
           QString::number(look.criticalLevel, 'g', 17) + QLatin1Char('|') +
           QString::number(std::lround(label_.blinkOpacity() * 100));
    // Seventeen digits keep differing shares apart in the key; the opacity above is rounded to
    // hundredths.
    for (const UsageStore::MenuItem& item : label_.items()) {
        key +=
            QLatin1Char('|') + item.key + QLatin1Char('=') + QString::number(item.percent, 'g', 17);
    }
    return key;
}

std::optional<QList<QImage>> StatusHostingView::changedImages() {
    const QString key = lookKey();
    if (key == lastKey_) {
        return std::nullopt;
    }
    lastKey_ = key;
    if (const QList<QImage>* kept = pictures_.object(key)) {
        return *kept;
    }
    QList<QImage> drawn = images();
    // The cache owns this copy and may drop it later, so the local list is what gets returned.
    pictures_.insert(key, new QList<QImage>(drawn));
    return drawn;
}
