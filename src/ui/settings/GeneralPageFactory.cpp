#include "ui/settings/SettingsPages.h"

#include <QWidget>

QWidget* SettingsPages::general(const SettingsContext&) {
    return new QWidget;
}
