#pragma once

#include <QString>

class Defaults;

// What the windows say about what leaves the computer. It depends on one thing: whether a cloud
// database is set up. Without one nothing goes to the maker, so no text may promise or ask about
// sending. With one, reports go with the user's account token: the database knows the account,
// and the daily report's new random name only keeps one computer's days apart.
namespace PrivacyTexts {

// The same test the cloud database makes before every call.
bool cloudConfigured(const Defaults& defaults);

// The closing note of the welcome window.
QString welcomeNote(bool cloud);
// The Diagnostics page's switch and the footer under it.
inline const QString shareSwitch = QStringLiteral("Share diagnostics");
QString sharingFooter(bool cloud);
// The report sheet's line on what goes with a report (the sheet opens only with a database).
inline const QString reportCaption = QStringLiteral(
    "Sent with your cloud account's token, together with the app version, the "
    "system version and the computer model — never your usage numbers or logins.");
// The About page's first promise.
QString serverPromise(bool cloud);

}  // namespace PrivacyTexts
