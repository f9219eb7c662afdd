#include "platform/linux/StatusNotifierItemAdaptor.h"

#include "platform/linux/StatusNotifierItem.h"

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item), item_(item) {}

QString StatusNotifierItemAdaptor::id() const {
    return item_->id();
}

QString StatusNotifierItemAdaptor::title() const {
    return item_->title();
}

SniPixmapList StatusNotifierItemAdaptor::iconPixmap() const {
    return item_->iconPixmaps();
}

SniToolTip StatusNotifierItemAdaptor::toolTip() const {
    return item_->toolTip();
}

QString StatusNotifierItemAdaptor::label() const {
    return item_->label();
}

QString StatusNotifierItemAdaptor::labelGuide() const {
    return item_->labelGuide();
}

QDBusObjectPath StatusNotifierItemAdaptor::menu() const {
    const QString& path = item_->menuPath();
    return QDBusObjectPath(path.isEmpty() ? QStringLiteral("/NO_DBUSMENU") : path);
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y) {
    item_->hostContextMenu(x, y);
}

void StatusNotifierItemAdaptor::Activate(int x, int y) {
    item_->hostActivate(x, y);
}

void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y) {
    item_->hostSecondaryActivate(x, y);
}

void StatusNotifierItemAdaptor::Scroll(int delta, const QString& orientation) {
    item_->hostScroll(delta, orientation);
}
