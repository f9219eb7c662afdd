#include "app/AppEnvironment.h"

#include "platform/Paths.h"

namespace {

// A refresh changes several keys one after another; they are written together.
constexpr std::chrono::milliseconds kWriteDelay{500};

}  // namespace

AppEnvironment::AppEnvironment()
    : defaults_(Paths::suiteFile(Paths::kStandardSuite)),
      groupDefaults_(Paths::suiteFile(Paths::kAppGroup)) {
    defaults_.setWriteDelay(kWriteDelay);
    groupDefaults_.setWriteDelay(kWriteDelay);
    env_ = std::make_unique<Environment>(Environment{
        clock_, defaults_, groupDefaults_, network_, Paths::home(), Paths::appGroupFolder(),
        defaults_.boolean(QStringLiteral("simulateFreshInstall")).value_or(false)});
}
