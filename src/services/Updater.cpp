/*
 * Runs the update cycle: fetch the feed and its signature, pick a release, download and verify it
 * where the running file can be replaced, then rename it into place. At most one operation is
 * current, held in operation_, and the coroutines keep their own reference to it across waits.
 * Whoever cancels takes it out of operation_ and stops its fetch, and the coroutine then leaves
 * without touching the updater. A verified file moves into waiting_, where it stays until it is
 * installed, at once or on quit, or the updater is destroyed.
 */
#include "services/Updater.h"

#include "model/ServiceAddresses.h"
#include "platform/BuildSettings.h"
#include "platform/Consent.h"
#include "platform/Defaults.h"
#include "platform/Environment.h"
#include "platform/Relauncher.h"
#include "platform/Workspace.h"
#include "services/UpdateFetch.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

// One check together with the download it may lead to. The same fetch handle serves the feed, the
// signature and the file in turn, so a single stop() ends whichever is running, and its flag stays
// set, so a later fetch with it would end before sending a request.
struct Updater::Operation {
    bool visible = false;
    bool downloading = false;
    bool installAfter = false;  // the user chose "Install and Relaunch"
    std::shared_ptr<UpdateFetch::Handle> fetch = std::make_shared<UpdateFetch::Handle>();
    bool stopped() const { return fetch->stopped; }
};

namespace {

// The file we run from, when we may replace it: a regular file (not a link to one) that the
// user may write, in a folder the user may write.
QString replaceableFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
        return {};
    }
    const QFileInfo file(path);
    // isFile() follows links, so a link has to be ruled out by itself: a rename would replace the
    // link, not the file it points to. The folder must be writable because the download is created
    // there and the rename changes its entries.
    if (file.isSymLink() || !file.isFile() || !file.isWritable() ||
        !QFileInfo(file.absolutePath()).isWritable()) {
        return {};
    }
    return file.absoluteFilePath();
}

// Only the path grows, so a query stays where it was: "/feed.json?a=1" becomes
// "/feed.json.sig?a=1".
QUrl signatureAddress(QUrl feed) {
    feed.setPath(feed.path() + QStringLiteral(".sig"));
    return feed;
}

// The signature covers the whole file in one message, so the file is mapped instead of being read
// into a buffer of up to kMaxUpdateBytes. A failed mapping counts as not signed.
bool signedByKey(QFile& file, const SigningKey& key, const QByteArray& signature) {
    const qint64 size = file.size();
    uchar* bytes = file.map(0, size);
    if (!bytes) {
        return false;
    }
    const bool valid = key.verify(
        QByteArrayView(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)),
        signature);
    file.unmap(bytes);
    return valid;
}

}  // namespace

// Without APPIMAGE in the environment the path is empty, replaceableFile() refuses it, and updates
// are only announced.
Updater::Setup Updater::buildSetup() {
    return Setup{QString::fromUtf8(BuildSettings::updatePublicKey),
                 QString::fromUtf8(BuildSettings::version), BuildSettings::buildNumber,
                 qEnvironmentVariable("APPIMAGE")};
}

// The key is read from setup_, not from the parameter, which has been moved from by then. This
// relies on setup_ being declared before key_ in the class.
Updater::Updater(Environment& env, Workspace& workspace, Relauncher& relauncher, Setup setup,
                 QObject* parent)
    : UpdateStatus(parent),
      env_(env),
      clock_(env.clock),
      workspace_(workspace),
      relauncher_(relauncher),
      setup_(std::move(setup)),
      key_(SigningKey::fromBase64(setup_.publicKey)),
      feed_(ServiceAddresses(env.defaults).base(ServiceAddresses::Service::updateFeed)) {
    autoCheck_ = env_.defaults.boolean(kAutoCheckKey).value_or(true);
    env_.defaults.setBoolean(kAutoCheckKey, autoCheck_);
    // Unconfigured, the updater gets no timer, no quit handler and no replaceable file, and
    // startCheck() turns every request away.
    if (!isConfigured()) {
        return;
    }
    // Downloads follow the check setting as it was at start; a change takes effect next time.
    autoDownload_ = autoCheck_;
    env_.defaults.setBoolean(kAutoDownloadKey, autoDownload_);
    appImage_ = replaceableFile(setup_.appImage);
    // The timer runs even while automatic checks are off. The setting, a running operation and
    // consent are looked at on each tick, so a change counts from the next one.
    timer_ = clock_.repeat(kCheckInterval, this, [this] {
        if (autoCheck_ && !operation_ && Consent::given(env_.defaults)) {
            startCheck(false);
        }
    });
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &Updater::applicationWillQuit);
    }
    if (Consent::given(env_.defaults)) {
        startCheck(false);
    }
}

// Consent is read again from the defaults, so it must be stored before this is called, or nothing
// starts.
void Updater::consentGiven() {
    if (Consent::given(env_.defaults)) {
        startCheck(false);
    }
}

Updater::~Updater() {
    if (operation_) {
        // The member is emptied before stop(), because aborting the reply can resume the coroutine
        // right there. It finds its operation stopped and returns without using this object.
        std::exchange(operation_, nullptr)->fetch->stop();
    }
}

// Turning checks on starts none at once; the next timer tick does.
void Updater::setAutoCheck(bool on) {
    if (autoCheck_ == on) {
        return;
    }
    autoCheck_ = on;
    env_.defaults.setBoolean(kAutoCheckKey, on);
    emit changed();
}

void Updater::checkForUpdates() {
    startCheck(true);
}

void Updater::installOrCheck() {
    if (waiting_) {
        installNow();
    } else {
        checkForUpdates();
    }
}

void Updater::startCheck(bool visible) {
    if (!isConfigured()) {
        return;
    }
    // A second operation is never started beside the first. A background request is dropped, while
    // a visible one makes the running operation report its progress and result from here on.
    if (operation_) {
        // The user joins the check or download already running.
        if (visible) {
            operation_->visible = true;
            setCheckState(operation_->downloading ? CheckState::downloading : CheckState::checking);
        }
        return;
    }
    auto operation = std::make_shared<Operation>();
    operation->visible = visible;
    // Stored before check() is called, since the coroutine runs straight away up to its first wait
    // and its endings clear operation_.
    operation_ = operation;
    if (visible) {
        setCheckState(CheckState::checking);
    }
    emit changed();
    check(operation);
}

QCoro::Task<> Updater::check(std::shared_ptr<Operation> operation) {
    QBuffer feed;
    feed.open(QIODevice::WriteOnly);
    auto result =
        co_await UpdateFetch::run(env_.network, clock_, feed_, feed, UpdateFeed::kMaxFeedBytes,
                                  UpdateFetch::kSmallFileSeconds, operation->fetch);
    // Tested after every wait and before anything else. A stopped operation has already left
    // operation_ and a newer one may have taken its place, which fail() would wrongly clear.
    if (operation->stopped()) {
        co_return;
    }
    if (!result.complete()) {
        // A tooLarge result carries no text, so the words are supplied here.
        fail(operation, result.outcome == UpdateFetch::Result::Outcome::tooLarge
                            ? QStringLiteral("The update feed is too large.")
                            : result.error);
        co_return;
    }
    QBuffer signature;
    signature.open(QIODevice::WriteOnly);
    result = co_await UpdateFetch::run(env_.network, clock_, signatureAddress(feed_), signature,
                                       UpdateFeed::kMaxSignatureBytes,
                                       UpdateFetch::kSmallFileSeconds, operation->fetch);
    if (operation->stopped()) {
        co_return;
    }
    if (!result.complete()) {
        fail(operation,
             result.outcome == UpdateFetch::Result::Outcome::failed
                 ? result.error
                 : QStringLiteral("The update feed is not signed with Meterwick's key."));
        co_return;
    }
    // The key is present, because startCheck() goes no further unless isConfigured() holds, and
    // key_ never changes.
    const UpdateFeed::Reading reading =
        UpdateFeed::read(feed.data(), signature.data(), *key_, setup_.build);
    if (!reading.error.isEmpty()) {
        fail(operation, reading.error);
        co_return;
    }
    if (takeReading(operation, reading.update)) {
        co_await download(operation, *reading.update);
    }
}

bool Updater::takeReading(const std::shared_ptr<Operation>& operation,
                          const std::optional<UpdateItem>& update) {
    // Once an update waits to be installed it stays, whatever later checks say.
    if (!waiting_) {
        // An empty result is stored too, so a release found earlier is forgotten once the feed no
        // longer offers it.
        available_ = update;
        // On true the operation stays current and download() carries on with it. On every other
        // path it ends here, and the caller's own reference keeps it alive for the lines below.
        if (update && installsInPlace() && (autoDownload_ || operation->installAfter)) {
            emit changed();
            return true;
        }
    }
    operation_.reset();
    if (operation->visible) {
        setCheckState(available_ ? CheckState::available : CheckState::upToDate);
    }
    emit changed();
    return false;
}

// The item is taken by value: callers pass one that lives in available_ or in a local, and
// available_ may be reset while this waits.
QCoro::Task<> Updater::download(std::shared_ptr<Operation> operation, UpdateItem item) {
    operation->downloading = true;
    if (operation->visible) {
        setCheckState(CheckState::downloading);
    }
    const QFileInfo target(appImage_);
    // Beside the running file, so the final rename stays on one file system. QTemporaryFile
    // creates it with mode 0600 and deletes it unless it is installed.
    auto file =
        std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.") +
                                         target.fileName() + QStringLiteral(".update-XXXXXX"));
    // Qt opens it without a name where it can; asking for the name gives it one now, so what
    // we verify, chmod and rename is one ordinary file.
    if (!file->open() || file->fileName().isEmpty()) {
        fail(operation,
             QStringLiteral("The update could not be saved: %1").arg(file->errorString()), true);
        co_return;
    }
    // The announced length is also the cap, so one byte too many cuts the download off. For 64 MiB
    // the deadline is 300 + 67108864 / 65536 = 1324 seconds.
    const auto result =
        co_await UpdateFetch::run(env_.network, clock_, item.url, *file, item.length,
                                  UpdateFetch::deadlineFor(item.length), operation->fetch);
    if (operation->stopped()) {
        co_return;
    }
    if (result.outcome == UpdateFetch::Result::Outcome::tooLarge) {
        fail(operation, QStringLiteral("The download is larger than the update feed says."), true);
        co_return;
    }
    if (!result.complete()) {
        fail(operation, result.error, true);
        co_return;
    }
    // The cap only catches a file that is too long; this catches a short one. Flushing first puts
    // buffered bytes on disk, where the mapping below reads them, and brings out a late write
    // error.
    if (!file->flush() || file->size() != item.length) {
        fail(operation, QStringLiteral("The download is incomplete."), true);
        co_return;
    }
    if (!signedByKey(*file, *key_, item.signature)) {
        fail(operation, QStringLiteral("The download is not signed with Meterwick's key."), true);
        co_return;
    }
    // Verified: only now may it become a program.
    file->setPermissions(QFileInfo(appImage_).permissions() | QFileDevice::ReadOwner |
                         QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    file->close();
    // From here the updater owns the file. If it is never installed, destroying waiting_ deletes
    // it.
    waiting_ = std::move(file);
    available_ = item;
    operation_.reset();
    // installNow() publishes its own state and signal whether it succeeds or not, so nothing is
    // left to do here.
    if (operation->installAfter) {
        installNow();
        co_return;
    }
    if (operation->visible) {
        setCheckState(CheckState::available);
    }
    emit changed();
}

// Clearing operation_ lets a new check start. With `withdraw`, availableVersion() turns empty as
// well, so a release whose download failed is not offered again until a check finds it.
void Updater::fail(const std::shared_ptr<Operation>& operation, const QString& message,
                   bool withdraw) {
    operation_.reset();
    if (withdraw) {
        available_.reset();
    }
    if (operation->visible) {
        setCheckState(CheckState::failed, message);
    }
    emit changed();
}

void Updater::installNow() {
    if (!waiting_) {
        return;
    }
    QString error;
    if (!replaceRunningFile(&error)) {
        // Shown even when no visible check led here, since the user asked for the install.
        setCheckState(CheckState::failed,
                      QStringLiteral("The update could not be installed: %1").arg(error));
        emit changed();
        return;
    }
    setCheckState(CheckState::none);
    emit changed();
    // By now waiting_ is empty, so the quit handler finds nothing to rename a second time.
    relauncher_.quitAndRelaunch(appImage_, {});
}

void Updater::applicationWillQuit() {
    if (operation_) {
        std::exchange(operation_, nullptr)->fetch->stop();
    }
    if (waiting_) {
        // The error is dropped: a failed rename leaves the old application in place, and the next
        // start can find the update again.
        QString error;
        replaceRunningFile(&error);
    }
}

bool Updater::replaceRunningFile(QString* error) {
    const QByteArray from = QFile::encodeName(waiting_->fileName());
    const QByteArray to = QFile::encodeName(appImage_);
    // rename(2) swaps the name atomically: the running program keeps its open file, and at no
    // moment is there no application at that path.
    if (std::rename(from.constData(), to.constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        // available_ is kept, so installFromCheck() can download the same release again.
        waiting_.reset();  // deletes the downloaded file; the old application stays
        return false;
    }
    // The file is the application now and must outlive this object. Destroying the object also
    // closes the handle, which QTemporaryFile keeps open internally even after close(); Linux
    // won't run a file that is open for writing.
    waiting_->setAutoRemove(false);
    waiting_.reset();
    available_.reset();
    return true;
}

void Updater::dismissCheck() {
    // A background operation goes on unseen. One that the user has joined counts as visible and is
    // stopped.
    if (operation_ && operation_->visible) {
        std::exchange(operation_, nullptr)->fetch->stop();
    }
    setCheckState(CheckState::none);
    emit changed();
}

void Updater::installFromCheck() {
    if (waiting_) {
        installNow();
        return;
    }
    if (!available_ || !installsInPlace()) {
        return;
    }
    // Marking the running operation is enough. A check then downloads what it finds even with
    // autoDownload_ off, and a download installs as soon as it is verified.
    if (operation_) {
        operation_->visible = true;
        operation_->installAfter = true;
        setCheckState(operation_->downloading ? CheckState::downloading : CheckState::checking);
        emit changed();
        return;
    }
    // The release is already known from a signed feed, so the download starts without reading the
    // feed again.
    auto operation = std::make_shared<Operation>();
    operation->visible = true;
    operation->installAfter = true;
    operation_ = operation;
    emit changed();
    download(operation, *available_);
}

void Updater::openDownloadPage() {
    if (available_) {
        workspace_.openUrl(available_->page);
    }
    // The release stays in available_, so its version is still announced after the dialog closes.
    dismissCheck();
}

// Leaving out the message clears the one from an earlier failure. No signal is sent from here.
void Updater::setCheckState(CheckState state, const QString& message) {
    checkState_ = state;
    checkMessage_ = message;
}
