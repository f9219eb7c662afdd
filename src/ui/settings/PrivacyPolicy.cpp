#include "ui/settings/PrivacyPolicy.h"

#include "model/ServiceAddresses.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"

#include <QFile>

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
    // Replaces whatever stands at that name (a link included) instead of writing through it.
    const QString copy = folder + QStringLiteral("/privacy.html");
    if (!SafeFile::makeFolder(folder) || SafeFile::replace(copy, page.readAll())) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(copy);
}

}  // namespace PrivacyPolicy
