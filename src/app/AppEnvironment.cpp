#include "app/AppEnvironment.h"

#include "platform/Paths.h"

AppEnvironment::AppEnvironment()
    : defaults_(Paths::suiteFile(Paths::kStandardSuite)),
      groupDefaults_(Paths::suiteFile(Paths::kAppGroup)) {
    env_ = std::make_unique<Environment>(Environment{
        clock_, defaults_, groupDefaults_, network_, Paths::home(), Paths::appGroupFolder(),
        defaults_.boolean(QStringLiteral("simulateFreshInstall")).value_or(false),
        qEnvironmentVariable("CODEX_HOME")});
}
