#pragma once

#include <QString>

class Defaults;

// The user's go-ahead for anything that leaves this computer on the application's own account
// (the cloud copy of the numbers, the remote rules, diagnostics and crash reports, the tools'
// icons, the update check): given once the welcome has been finished or skipped. Until then
// the application contacts nothing; reading the tools' own numbers, which the user set up in
// those tools, is not such a contact.
namespace Consent {

// Boolean, absent until the welcome has been finished or skipped.
inline const QString kWelcomeDoneKey = QStringLiteral("onboardingDone");

bool given(const Defaults& defaults);

}  // namespace Consent
