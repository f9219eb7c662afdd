#pragma once

#include "platform/Clock.h"
#include "services/SigningKey.h"
#include "services/UpdateFeed.h"

#include "services/UpdateStatus.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QTemporaryFile;
class Relauncher;
class Workspace;
struct Environment;

namespace UpdateFetch {
struct Handle;
}

// Software updates. With a feed address and a well-formed public key in the build, the updater
// reads the signed feed once right after start and then every six hours (while automatic
// checks are on); before the user has finished or skipped the welcome it checks only when asked,
// and the check held back at start runs on consentGiven(). Where the application runs from a single
// file the user may replace (an AppImage), a found update is downloaded beside it, verified against
// the pinned key and put in place on quit, or at once with a relaunch. Everywhere else nothing is
// downloaded: the update is announced and the user is sent to its download page.
//
// Nothing downloaded is made executable or moved before its length and signature are checked.
// A check the user started is "visible": its progress and outcome are published for a dialog
// (checkState); background checks fail silently.
class Updater : public UpdateStatus {
    Q_OBJECT
public:
    struct Setup {
        QString publicKey;  // base64 of the 32-byte ed25519 key; from the build only
        QString version;    // ours, shown when we are up to date
        qint64 build = 0;   // ours; only a greater one is an update
        QString appImage;   // the file we run from ($APPIMAGE), or empty
    };
    // The build's values and $APPIMAGE.
    static Setup buildSetup();

    // What a visible check shows.
    enum class CheckState {
        none,         // no visible check
        checking,     // reading the feed
        downloading,  // fetching and verifying the update
        upToDate,
        available,  // an update was found: install it (installsInPlace) or open its page
        failed,     // checkMessage says why
    };

    static constexpr double kCheckInterval = 21600;
    static inline const QString kAutoCheckKey = QStringLiteral("updateAutoCheck");
    static inline const QString kAutoDownloadKey = QStringLiteral("updateAutoDownload");

    Updater(Environment& env, Workspace& workspace, Relauncher& relauncher, Setup setup,
            QObject* parent = nullptr);
    ~Updater() override;

    // A feed address and a well-formed key were given; fixed for the run.
    bool isConfigured() const { return key_.has_value() && feed_.isValid(); }
    // Configured, and no check or download is running.
    bool canCheck() const { return isConfigured() && !operation_; }
    // Checks every six hours. Stored under updateAutoCheck; downloads follow it only from the
    // next start.
    bool autoCheck() const { return autoCheck_; }
    void setAutoCheck(bool on);
    // The welcome has just been finished or skipped: the background check held back at start
    // runs now.
    void consentGiven();
    bool autoDownload() const { return autoDownload_; }
    // We run from a file we may replace, so updates are downloaded and installed here.
    bool installsInPlace() const { return !appImage_.isEmpty(); }

    // The version of the update found or waiting; empty when none is known.
    QString availableVersion() const override {
        return available_ ? available_->version : QString();
    }
    // An update has been downloaded and verified, and waits to be installed.
    bool readyToInstall() const override { return waiting_ != nullptr; }
    // Installs the waiting update and relaunches; nothing when none waits.
    void installNow();
    // A check the user asked for, with its progress and result published for the dialog.
    void checkForUpdates();
    // Installs the waiting update when there is one, else a visible check.
    void installOrCheck() override;

    CheckState checkState() const { return checkState_; }
    // The error of a failed check.
    QString checkMessage() const { return checkMessage_; }
    // The version we run, for "You're up to date."
    QString currentVersion() const { return setup_.version; }
    // Cancel, Later, OK and closing the dialog: a running visible check or download stops.
    void dismissCheck();
    // "Install and Relaunch": downloads first when nothing waits yet.
    void installFromCheck();
    // "Open Download Page": the found release's page in the browser.
    void openDownloadPage();

    // The application is quitting: a waiting update replaces the file we run from.
    void applicationWillQuit();

private:
    struct Operation;

    QCoro::Task<> check(std::shared_ptr<Operation> operation);
    QCoro::Task<> download(std::shared_ptr<Operation> operation, UpdateItem item);
    void startCheck(bool visible);
    // Takes in what a check found; true when the update is to be downloaded now.
    bool takeReading(const std::shared_ptr<Operation>& operation,
                     const std::optional<UpdateItem>& update);
    // Ends the operation with an error: shown when it is visible, else dropped. A failed
    // download also withdraws the update it was for.
    void fail(const std::shared_ptr<Operation>& operation, const QString& message,
              bool withdraw = false);
    // Renames the waiting file over the one we run from; false (and the update dropped) when
    // that fails.
    bool replaceRunningFile(QString* error);
    void setCheckState(CheckState state, const QString& message = {});
    void stopOperation();

    Environment& env_;
    Clock& clock_;
    Workspace& workspace_;
    Relauncher& relauncher_;
    const Setup setup_;
    const std::optional<SigningKey> key_;
    const QUrl feed_;
    QString appImage_;  // empty unless we may replace it
    bool autoCheck_ = true;
    bool autoDownload_ = false;

    std::shared_ptr<Operation> operation_;
    std::optional<UpdateItem> available_;
    std::unique_ptr<QTemporaryFile> waiting_;
    CheckState checkState_ = CheckState::none;
    QString checkMessage_;
    std::unique_ptr<Clock::Repeating> timer_;
};
