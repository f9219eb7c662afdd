#pragma once

class QWidget;
class UsageStore;

// Opens the settings window: the first call makes it (720 × 520, not resizable, "Meterwick
// Settings", on the Tools page) and centres it; every later call brings the same window back,
// where it was and on the page last shown. The window lives as long as `store`.
QWidget* showSettings(UsageStore& store);
