#include "ui/settings/PrivacyPolicy.h"

#include "model/ServiceAddresses.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

// The resource lives in a static library, so nothing registers it on its own; the macro must
// sit outside any namespace.
static void registerSettingsResources() {
    Q_INIT_RESOURCE(Settings);
}

namespace PrivacyPolicy {

std::optional<QUrl> address(const ServiceAddresses& addresses, const QString& bundledPage) {
    static const bool registered = (registerSettingsResources(), true);
    Q_UNUSED(registered);
    using Service = ServiceAddresses::Service;
    if (addresses.base(Service::productWebsite).isValid()) {
        return addresses.url(Service::productWebsite, QStringLiteral("/privacy"));
    }
    QFile page(bundledPage);
    if (!page.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QString folder = Paths::cacheFolder();
    // A save file replaces whatever stands at that name (a link included) instead of writing
    // through it.
    QSaveFile copy(folder + QStringLiteral("/privacy.html"));
    if (!QDir().mkpath(folder) || !copy.open(QIODevice::WriteOnly) ||
        copy.write(page.readAll()) < 0 || !copy.commit()) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(copy.fileName());
}

}  // namespace PrivacyPolicy
