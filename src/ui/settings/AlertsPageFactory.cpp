#include "ui/settings/SettingsPages.h"

#include <QWidget>

QWidget* SettingsPages::alerts(const SettingsContext&) {
    return new QWidget;
}
