#pragma once

#include <QByteArray>

#include <ctime>

// Sets the process's time zone (TZ) for one scope, so local-time rules can be tested in zones
// with odd offsets; the previous zone comes back at the end of the scope.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const QByteArray& zone) : saved_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        qputenv("TZ", saved_);
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray saved_;
};
