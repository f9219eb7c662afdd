#pragma once

#include "model/SettingsEnums.h"
#include "ui/settings/SettingsView.h"

#include <QStringList>

// The names the settings and welcome windows give their choices, in the order they show them.

// The tray label's styles, by their stored values (which are also their names on screen).
inline QStringList menuBarStyleNames() {
    QStringList names;
    for (MenuBarStyle style : SettingsEnums::allMenuBarStyles()) {
        names << SettingsEnums::rawValue(style);
    }
    return names;
}

// The settings sidebar's pages, by their titles.
inline QStringList settingsPageTitles() {
    QStringList titles;
    for (SettingsView::Page page : SettingsView::allPages()) {
        titles << SettingsView::title(page);
    }
    return titles;
}
