#pragma once

#include <QString>

#include <functional>

class QWidget;

// Called with each window or page of the gallery once it is laid out and shown, and the name of
// its picture ("panel-critical-dark"); returns false when it failed.
using GalleryVisit = std::function<bool(QWidget& shown, const QString& name)>;

// The panel in its states, the settings window on the Tools and Menu Bar pages, the other
// settings pages and the welcome steps; each light and dark. True when every visit succeeded.
bool walkPanel(const GalleryVisit& visit);
bool walkSettings(const GalleryVisit& visit);
bool walkSettingsPages(const GalleryVisit& visit);
bool walkWelcome(const GalleryVisit& visit);
