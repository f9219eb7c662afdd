#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class ServiceAddresses;

// Where the privacy policy is read: "/privacy" on our website when one is configured
// (serviceAddress.productWebsite), else the page bundled with the application, written to the
// cache folder so the browser can open it. Nothing when neither is at hand.
namespace PrivacyPolicy {

inline const QString kBundledPage = QStringLiteral(":/settings/privacy.html");

// `bundledPage` is a resource of ours: the file written always has its fixed contents and a
// fixed name, whatever the settings say.
std::optional<QUrl> address(const ServiceAddresses& addresses,
                            const QString& bundledPage = kBundledPage);

}  // namespace PrivacyPolicy
