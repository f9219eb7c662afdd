#pragma once

#include <QString>

struct CloudRecord;

// What every record sent to the maker says about the copy that sent it: the application's
// version and build, the system and the computer's model. Nothing in it names the user.
struct ReportFields {
    QString appVersion;
    QString build;
    QString os;
    QString device;

    // This process's values: the build's version and number ("?" when the build set none), the
    // system's pretty name, and the firmware's product name ("Mac" when it cannot be read).
    static ReportFields current();

    // Sets "appVersion", "build", "os" and "device".
    void addTo(CloudRecord& record) const;
};
