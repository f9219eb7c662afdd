#pragma once

#include <QDBusConnection>
#include <QString>

// Makes sure one copy of the application runs per user session. Two copies would each hold the
// settings in memory and overwrite each other's changes, so a second copy must leave before it
// touches any file.
//
// The first copy owns a well-known name on the session bus for as long as it runs. Without a
// session bus, it holds a lock on a file in the runtime folder instead; the lock ends with the
// process, however it ends.
class SingleInstance {
public:
    inline static const QString kBusName = QStringLiteral("com.dalvorne.quorbit");

    SingleInstance(QDBusConnection bus, const QString& runtimeFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Whether this is the only copy.
    bool first() const { return first_; }

    // From a second copy: asks the running one to open its panel, and returns once the request
    // has reached the bus.
    void askRunningToOpenPanel();

private:
    QDBusConnection bus_;
    bool first_ = false;
    int lockFd_ = -1;
};
