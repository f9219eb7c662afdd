#pragma once

#include <QList>
#include <QString>

// One row of the tray item's menu, as the application describes it; the tray code shows it in
// whatever form the desktop takes (a D-Bus menu, a context menu).
struct TrayMenuEntry {
    enum class Kind { action, checkable, separator };

    int id = 0;  // handed back when the row is chosen; unique within a menu, above 0
    Kind kind = Kind::action;
    QString text;
    bool checked = false;
    bool enabled = true;

    bool operator==(const TrayMenuEntry&) const = default;
};

using TrayMenu = QList<TrayMenuEntry>;
