/*
 * Holds the tray menu's rows and answers the host's questions about them. setEntries stores new
 * rows, raises the revision and announces it through the adaptor; the host's calls then come in
 * through the adaptor to layout(), groupProperties() and property(), which build their answers
 * with properties(). A click goes the other way: hostEvent checks it against the current rows and
 * queues triggered().
 */
#include "platform/linux/DBusMenu.h"

#include "platform/linux/DBusMenuAdaptor.h"

#include <QMetaObject>

DBusMenu::DBusMenu(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    registerDBusMenuTypes();
    // Made before the object is registered, because ExportAdaptors puts the adaptor's interface on
    // the bus and not this class's own members. As a child it is deleted with the menu.
    adaptor_ = new DBusMenuAdaptor(this);
    if (bus_.isConnected()) {
        served_ = bus_.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors);
    }
}

DBusMenu::~DBusMenu() {
    if (served_) {
        bus_.unregisterObject(kObjectPath);
    }
}

void DBusMenu::setEntries(const TrayMenu& entries) {
    if (entries == entries_) {
        return;
    }
    entries_ = entries;
    // Raised before the signal, so a host that reads the layout in answer gets the revision it was
    // told. The 0 names the root: the whole menu is to be read again.
    ++revision_;
    emit adaptor_->LayoutUpdated(revision_, 0);
}

QString DBusMenu::escapedLabel(const QString& text) {
    QString label = text;
    label.replace(QLatin1Char('_'), QStringLiteral("__"));
    return label;
}

QVariantMap DBusMenu::properties(int id, const QStringList& names) const {
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    for (const TrayMenuEntry& entry : entries_) {
        if (entry.id != id) {
            continue;
        }
        // A separator carries its type alone, without label or enabled state.
        if (entry.kind == TrayMenuEntry::Kind::separator) {
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
            break;
        }
        all.insert(QStringLiteral("label"), escapedLabel(entry.text));
        all.insert(QStringLiteral("enabled"), entry.enabled);
        if (entry.kind == TrayMenuEntry::Kind::checkable) {
            all.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
            all.insert(QStringLiteral("toggle-state"), entry.checked ? 1 : 0);
        }
        break;
    }
    if (names.isEmpty()) {
        return all;
    }
    QVariantMap asked;
    for (const QString& name : names) {
        const auto it = all.constFind(name);
        // Names the row doesn't have are left out of the answer, not sent empty.
        if (it != all.constEnd()) {
            asked.insert(name, *it);
        }
    }
    return asked;
}

DBusMenuLayoutItem DBusMenu::layout(int parentId, int depth, const QStringList& names) const {
    DBusMenuLayoutItem item{parentId, properties(parentId, names), {}};
    // Only the root has rows under it; a depth of 0 asks for the row alone (-1: everything).
    if (parentId == 0 && depth != 0) {
        for (const TrayMenuEntry& entry : entries_) {
            item.children.append({entry.id, properties(entry.id, names), {}});
        }
    }
    return item;
}

DBusMenuItemPropertiesList DBusMenu::groupProperties(const QList<int>& ids,
                                                     const QStringList& names) const {
    DBusMenuItemPropertiesList list;
    for (int id : ids) {
        list.append({id, properties(id, names)});
    }
    return list;
}

QVariant DBusMenu::property(int id, const QString& name) const {
    return properties(id, {name}).value(name);
}

void DBusMenu::hostEvent(int id, const QString& eventId) {
    if (eventId != QLatin1String("clicked")) {
        return;
    }
    for (const TrayMenuEntry& entry : entries_) {
        // Checked against the rows as they are now: the host may still show an older menu, and a
        // click on a row since removed or disabled is dropped.
        if (entry.id == id && entry.kind != TrayMenuEntry::Kind::separator && entry.enabled) {
            // After the host has its answer: the row may quit the application or open a window.
            QMetaObject::invokeMethod(
                this, [this, id] { emit triggered(id); }, Qt::QueuedConnection);
            return;
        }
    }
}
