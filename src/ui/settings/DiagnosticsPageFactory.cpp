#include "ui/settings/SettingsPages.h"

#include <QWidget>

QWidget* SettingsPages::diagnostics(const SettingsContext&) {
    return new QWidget;
}
