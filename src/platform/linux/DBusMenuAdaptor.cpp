/*
 * Hands the tray host's D-Bus calls to the DBusMenu and returns its answers, keeping no rows
 * itself.
 */
#include "platform/linux/DBusMenuAdaptor.h"

#include "platform/linux/DBusMenu.h"

DBusMenuAdaptor::DBusMenuAdaptor(DBusMenu* menu) : QDBusAbstractAdaptor(menu), menu_(menu) {}

// QtDBus sends the return value first and the non-const reference after it, so the host receives
// the revision and then the layout.
uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                DBusMenuLayoutItem& layout) {
    layout = menu_->layout(parentId, recursionDepth, propertyNames);
    return menu_->revision();
}

QList<DBusMenuItemProperties> DBusMenuAdaptor::GetGroupProperties(
    const QList<int>& ids, const QStringList& propertyNames) {
    return menu_->groupProperties(ids, propertyNames);
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name) {
    return QDBusVariant(menu_->property(id, name));
}

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    menu_->hostEvent(id, eventId);
}

// Events are handled in the order given, each as if it had come through Event. The answer is an
// empty list, whatever hostEvent did with them.
QList<int> DBusMenuAdaptor::EventGroup(const QList<DBusMenuEvent>& events) {
    for (const DBusMenuEvent& event : events) {
        menu_->hostEvent(event.id, event.eventId);
    }
    return {};
}

bool DBusMenuAdaptor::AboutToShow(int) {
    // The rows are always up to date: nothing to fetch before showing them.
    return false;
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>&, QList<int>& idErrors) {
    idErrors.clear();
    return {};
}
