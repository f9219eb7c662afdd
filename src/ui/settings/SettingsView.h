#pragma once

#include <QWidget>

#include <functional>

class UsageStore;

// The settings window's content. The pages are made by the settings window's own code, which
// registers a factory here at start-up; until one is registered the window opens empty.
namespace SettingsView {

enum class Page { tools, menuBar, alerts, general, appearance, diagnostics, about };

using Factory = std::function<QWidget*(UsageStore& store, Page page)>;

void setFactory(Factory factory);

// The content for `store` on `page`: the registered factory's, else an empty widget.
QWidget* make(UsageStore& store, Page page);

}  // namespace SettingsView
