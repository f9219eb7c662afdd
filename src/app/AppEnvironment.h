#pragma once

#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Environment.h"

#include <QNetworkAccessManager>

#include <memory>

// The environment of the running application: the system clock, the two settings suites in
// their files, one network manager, and the fresh-install switch read once.
class AppEnvironment {
public:
    AppEnvironment();

    Environment& env() { return *env_; }

private:
    SystemClock clock_;
    Defaults defaults_;
    Defaults groupDefaults_;
    QNetworkAccessManager network_;
    std::unique_ptr<Environment> env_;
};
