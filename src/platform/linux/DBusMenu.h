#pragma once

#include "platform/linux/DBusMenuTypes.h"
#include "platform/linux/TrayMenuEntry.h"

#include <QDBusConnection>
#include <QObject>

class DBusMenuAdaptor;

// The tray item's menu served on the session bus as com.canonical.dbusmenu, the form in which
// tray hosts (xfce4-panel, KDE Plasma, GNOME's AppIndicator extension) read a menu and show it
// themselves. One level: the rows of a TrayMenu under the root (id 0). A row chosen in the host
// comes back as triggered(id).
class DBusMenu : public QObject {
    Q_OBJECT
public:
    static inline const QString kObjectPath = QStringLiteral("/MenuBar");

    explicit DBusMenu(QDBusConnection bus, QObject* parent = nullptr);
    ~DBusMenu() override;

    // The menu is on the bus (false without a session bus).
    bool served() const { return served_; }

    // New rows; hosts are told to read the menu again only when they differ.
    void setEntries(const TrayMenu& entries);
    const TrayMenu& entries() const { return entries_; }
    // Goes up with every change of the rows.
    uint revision() const { return revision_; }

    // What the host asks for (through the adaptor). Properties are filtered by `names` unless
    // it is empty; an unknown id gives a row without properties.
    DBusMenuLayoutItem layout(int parentId, int depth, const QStringList& names) const;
    DBusMenuItemPropertiesList groupProperties(const QList<int>& ids,
                                               const QStringList& names) const;
    QVariant property(int id, const QString& name) const;
    void hostEvent(int id, const QString& eventId);

    // A row's label as the host reads it: an underscore marks a mnemonic there, so ours are
    // doubled.
    static QString escapedLabel(const QString& text);

signals:
    void triggered(int id);

private:
    QVariantMap properties(int id, const QStringList& names) const;

    QDBusConnection bus_;
    TrayMenu entries_;
    uint revision_ = 1;
    DBusMenuAdaptor* adaptor_ = nullptr;
    bool served_ = false;
};
