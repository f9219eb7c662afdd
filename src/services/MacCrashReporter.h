#pragma once

#include <QObject>

// Crash summaries sent when the user shares diagnostics. Linux has no system service that hands
// a process the reports of its past crashes, so for now there is nothing to subscribe to and no
// past report to hand over; start-up still calls both steps so a collector can slot in here.
class MacCrashReporter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts receiving crash reports as they arrive.
    void subscribe() {}
    // Sends the reports of earlier runs (each crash once) when the user shares diagnostics.
    void handlePastReports() {}
};
