#include "ui/settings/SettingsPages.h"

#include <QWidget>

QWidget* SettingsPages::appearance(const SettingsContext&) {
    return new QWidget;
}
