/*
 * Puts the menu's interface on the bus: QtDBus exports the properties, public slots and signals
 * under the name given in the class info. Their names, argument types and argument order are
 * therefore what hosts call, and renaming one breaks them. Calls run through the slots to the
 * DBusMenu, which in turn emits LayoutUpdated on this object.
 */
#pragma once

#include "platform/linux/DBusMenuTypes.h"

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QStringList>

class DBusMenu;

// The com.canonical.dbusmenu interface as the tray host sees it; everything is read from and
// forwarded to the menu.
class DBusMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    // The menu becomes the QObject parent, which is how QtDBus finds the adaptor, and it owns it.
    explicit DBusMenuAdaptor(DBusMenu* menu);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    // The non-const reference is a second output of the call, not an input.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   DBusMenuLayoutItem& layout);
    QList<DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids,
                                                     const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<DBusMenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void ItemsPropertiesUpdated(const QList<DBusMenuItemProperties>& updatedProps,
                                const QList<DBusMenuRemovedProperties>& removedProps);
    // Emitted by DBusMenu::setEntries, with parent 0 for the whole menu.
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    DBusMenu* menu_;
};
