#pragma once

#include "ui/settings/SettingsServices.h"

class QWidget;
class UsageStore;

// What a settings page is built from.
struct SettingsContext {
    UsageStore& store;
    const SettingsServices& services;
};

// One builder per page, each in a file of its own (<Page>PageFactory.cpp or the page itself),
// called each time the page is chosen. A page not built yet returns an empty widget.
namespace SettingsPages {

QWidget* tools(const SettingsContext& context);
QWidget* menuBar(const SettingsContext& context);
QWidget* alerts(const SettingsContext& context);
QWidget* general(const SettingsContext& context);
QWidget* appearance(const SettingsContext& context);
QWidget* diagnostics(const SettingsContext& context);
QWidget* about(const SettingsContext& context);

}  // namespace SettingsPages
