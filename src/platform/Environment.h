#pragma once

#include <QString>

class Clock;
class Defaults;
class QNetworkAccessManager;

// What every part of the application is handed instead of reaching for globals: time, the two
// settings suites, the folders it reads and writes, the network, and the fresh-install switch.
// The application makes one (with the system clock and the real files); tests make one over a
// fake clock and temporary folders (tests/support/TestEnvironment.h).
struct Environment {
    Clock& clock;
    Defaults& defaults;       // the standard suite
    Defaults& groupDefaults;  // the suite shared with the widgets
    QNetworkAccessManager& network;
    QString home;            // the user's home folder
    QString appGroupFolder;  // the folder shared with the widgets; empty when unavailable
    // Read once at start from the standard suite: behave as on a fresh machine (no local
    // credentials or logs, off-the-record web pages, no widget or iCloud pushes).
    bool simulateFreshInstall = false;
};
