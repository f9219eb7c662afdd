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

    // This process's values: the build's version and number (the one the updater compares), the
    // system's pretty name, and the device (`deviceName` of the firmware's product name).
    static ReportFields current();

    // The computer's model as the firmware names it in `productNameFile`, or "Linux" when the
    // file is missing, unreadable or blank (virtual machines, boards without the table).
    static QString deviceName(const QString& productNameFile);
    static inline const QString kProductNameFile = QStringLiteral("/sys/class/dmi/id/product_name");

    // Sets "appVersion", "build", "os" and "device".
    void addTo(CloudRecord& record) const;
};
