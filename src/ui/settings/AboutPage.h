#pragma once

#include <QWidget>

class Defaults;
class Updater;
class Workspace;

// The last page of the settings window: the mark and name, the five tools' icons, the version,
// three privacy promises, the privacy policy link and the updates box. It has no settings.
class AboutPage : public QWidget {
    Q_OBJECT
public:
    AboutPage(Updater& updater, Workspace& workspace, const Defaults& defaults,
              QWidget* parent = nullptr);

    // The application's version, or "–" when the build gave none.
    static QString appVersion();

    // Opens the privacy policy in the browser: our website's page, else the bundled one; does
    // nothing when neither is at hand.
    void openPrivacyPolicy();

private:
    Workspace& workspace_;
    const Defaults& defaults_;
};
