#pragma once

#include <QString>

namespace LoginPlaces {

// Where the user logs in for the tool, as the login card says after "Log in with ": the site of
// the tool's website reader, or "the website" for a tool without one.
QString webLoginPlaceName(const QString& toolId);

}  // namespace LoginPlaces
