#include "ui/settings/SettingsTransfer.h"

#include "platform/HomeFile.h"
#include "platform/Relauncher.h"
#include "platform/SafeFile.h"
#include "services/SettingsBackup.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

std::optional<QString>& nextAnswer() {
    static std::optional<QString> answer;
    return answer;
}

std::function<void(const QString&)>& alertSink() {
    static std::function<void(const QString&)> sink;
    return sink;
}

// Ours by name; any other file can still be picked (the import reads what is inside).
const QString kFilter = QStringLiteral("Settings files (*.meterwick-settings);;All files (*)");

}  // namespace

SettingsTransfer::SettingsTransfer(Defaults& defaults, Relauncher* relauncher, QString program,
                                   QWidget* parent)
    : defaults_(defaults), relauncher_(relauncher), program_(std::move(program)), parent_(parent) {}

void SettingsTransfer::answerNextFileDialog(const QString& path) {
    nextAnswer() = path;
}

void SettingsTransfer::catchAlerts(std::function<void(const QString&)> sink) {
    alertSink() = std::move(sink);
}

std::optional<QString> SettingsTransfer::chooseFile(bool save) {
    QString path;
    if (auto answer = std::exchange(nextAnswer(), std::nullopt)) {
        path = *answer;
    } else if (save) {
        path = QFileDialog::getSaveFileName(
            parent_, QStringLiteral("Export Settings"),
            QDir::home().filePath(SettingsBackup::proposedFileName()), kFilter);
    } else {
        path = QFileDialog::getOpenFileName(parent_, QStringLiteral("Import Settings"),
                                            QDir::homePath(), kFilter);
    }
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

void SettingsTransfer::alert(const QString& text, const QString& detail) {
    if (alertSink()) {
        alertSink()(detail.isEmpty() ? text : text + QLatin1Char('\n') + detail);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Meterwick"), text, QMessageBox::Ok,
                    parent_);
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) {
        // The reason comes from the system; the informative label may read markup.
        box.setInformativeText(detail.toHtmlEscaped());
    }
    box.exec();
}

void SettingsTransfer::exportSettings() {
    const auto data = SettingsBackup::exportFile(defaults_);
    if (!data) {
        return;
    }
    const auto path = chooseFile(true);
    if (!path) {
        return;
    }
    // Written beside the target and renamed over it: a failed write keeps an earlier good file.
    if (const auto error = SafeFile::replace(SettingsBackup::withExtension(*path), *data)) {
        alert(QStringLiteral("Couldn't save the settings file."), *error);
    }
}

void SettingsTransfer::importSettings() {
    const auto path = chooseFile(false);
    if (!path) {
        return;
    }
    // A pipe or a slow disk must not freeze the application: read elsewhere, decide here.
    HomeFile::readLater(*path, SettingsBackup::kMaxFileSize)
        .then(this, [this](const std::optional<QByteArray>& file) { finishImport(file); });
}

void SettingsTransfer::finishImport(const std::optional<QByteArray>& file) {
    const SettingsBackup::Import import = SettingsBackup::read(file.value_or(QByteArray()));
    if (import.outcome != SettingsBackup::Import::Outcome::accepted) {
        alert(SettingsBackup::refusal(import), SettingsBackup::refusalDetail(import));
        return;
    }
    // A restart only makes sense once the imported settings are on the disk: the new instance
    // reads them there. Until then the running settings stay as they were.
    if (const auto error = SettingsBackup::apply(defaults_, import)) {
        alert(QStringLiteral("Couldn't import the settings."), *error);
        return;
    }
    if (relauncher_) {
        relauncher_->quitAndRelaunch(program_, {});
    }
}
