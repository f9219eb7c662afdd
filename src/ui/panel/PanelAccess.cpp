/*
 * Words the hint for reopening the panel, naming the shortcut if there is one and a new start
 * otherwise.
 */
#include "ui/panel/PanelAccess.h"

QString PanelAccess::opener() const {
    return shortcut.isEmpty() ? QStringLiteral("Start Meterwick again")
                              : QStringLiteral("Press ") + shortcut;
}

QString PanelAccess::reopenNote() const {
    return QStringLiteral("Meterwick keeps running when you close this window. ") + opener() +
           QStringLiteral(" to open it again.");
}
