/*
 * Turns the crash files left by earlier runs into texts and sends each through DailyDiagnostics,
 * while capture of new crashes is handed to CrashCapture. Files are read on a pool thread; keys,
 * settings and sends are handled after that read returns. A file's fate hangs on its key: already
 * sent means delete, in flight or not shareable means leave, otherwise send and delete on success.
 */
#include "services/CrashReporter.h"

#include "platform/CappedFile.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/linux/CrashCapture.h"
#include "services/DailyDiagnostics.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <vector>

namespace {

const QString kSentKey = QStringLiteral("sentCrashes");
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// The path is kept so that the file can be deleted once its text has been sent.
struct PastCrash {
    QString path;
    QString text;
};

// On the pool: the folder lies in the home folder. The newest files are kept and read; a file
// that is not a crash report at all is skipped.
QList<PastCrash> readPastCrashes(const QString& folder) {
    // QDir::Time lists the newest first, so the removal below hits the oldest: of 53 files the
    // last three go, sent or not. Files that cannot be read or parsed still count towards the
    // limit.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Time);
    QList<PastCrash> crashes;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i >= CrashReporter::kMaxFiles) {
            QFile::remove(files[i].filePath());
            continue;
        }
        // The capture writes regular files only: a link listed among them may lead to a pipe,
        // which would hold this thread for good.
        const std::optional<QByteArray> file =
            CappedFile::read(files[i].filePath(), kMaxFileBytes, CappedFile::Links::refuse);
        if (!file) {
            continue;
        }
        if (const auto report = CrashCapture::parse(*file)) {
            crashes.append({files[i].filePath(), DailyDiagnostics::crashText(*report)});
        }
    }
    return crashes;
}

}  // namespace

CrashReporter::CrashReporter(Defaults& defaults, DailyDiagnostics& diagnostics, QString folder,
                             QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      diagnostics_(diagnostics),
      folder_(folder.isEmpty() ? defaultFolder() : std::move(folder)) {}

QString CrashReporter::defaultFolder() {
    return Paths::stateHome() + QStringLiteral("/meterwick/crashes");
}

void CrashReporter::captureCrashes(const ReportFields& fields, const QString& folder) {
    CrashCapture::install(folder.isEmpty() ? defaultFolder() : folder,
                          {fields.appVersion.toUtf8(), fields.build.toUtf8(), fields.os.toUtf8(),
                           fields.device.toUtf8()});
}

void CrashReporter::subscribe() {
    captureCrashes(diagnostics_.fields(), folder_);
}

void CrashReporter::handlePastReports() {
    QCoro::connect(sendPastReports(), this, [] {});
}

QCoro::Task<> CrashReporter::sendPastReports() {
    QPointer<CrashReporter> self(this);
    // The worker gets its own copy, because the reporter may be gone while the folder is read.
    const QString folder = folder_;
    const QList<PastCrash> crashes =
        co_await QtConcurrent::run([folder] { return readPastCrashes(folder); });
    if (!self) {
        co_return;
    }
    std::vector<QCoro::Task<>> sends;
    for (const PastCrash& crash : crashes) {
        // Files with equal text share a key. The second is normally passed over while the first is
        // in flight, and a later run deletes it as already sent.
        const QString key = QString::fromLatin1(
            QCryptographicHash::hash(crash.text.toUtf8(), QCryptographicHash::Sha256).toHex());
        const QStringList sent = defaults_.stringList(kSentKey).value_or(QStringList());
        if (sent.contains(key)) {
            QFile::remove(crash.path);
            continue;
        }
        // Not recorded when sharing is off: the crash waits for a launch that may send it.
        if (inFlight_.contains(key) || !diagnostics_.mayShare()) {
            continue;
        }
        inFlight_.insert(key);
        // The values are parameters, not captures: the lambda object dies at the end of this
        // statement, while parameters live in the coroutine's own frame.
        sends.push_back([](QPointer<CrashReporter> reporter, PastCrash pending,
                           QString crashKey) -> QCoro::Task<> {
            const auto error =
                co_await reporter->diagnostics_.send(QStringLiteral("crash"), pending.text, {});
            if (!reporter) {
                co_return;
            }
            // Released before the error check, so a failed send can be tried again by a later
            // call; its file is still there.
            reporter->inFlight_.remove(crashKey);
            if (error) {
                co_return;
            }
            // Read again: other sends may have stored their keys meanwhile.
            QStringList keys = reporter->defaults_.stringList(kSentKey).value_or(QStringList());
            keys.removeAll(crashKey);
            keys.append(crashKey);
            while (keys.size() > kMaxSentKeys) {
                keys.removeFirst();
            }
            // Stored before the file is deleted: if the process ends in between, the next run
            // finds the key and only removes the file.
            reporter->defaults_.setStringList(kSentKey, keys);
            QFile::remove(pending.path);
        }(self, crash, key));
    }
    // The sends are already running side by side; this only waits for them and no longer touches
    // the reporter.
    for (QCoro::Task<>& send : sends) {
        co_await send;
    }
}
