#include "ui/settings/SettingsTransfer.h"

#include "platform/CappedFile.h"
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

SettingsTransfer::SettingsTransfer(Defaults& defaults, Relauncher* relauncher, QWidget* parent)
    : defaults_(defaults), relauncher_(relauncher), parent_(parent) {}

void SettingsTransfer::answerNextFileDialog(const QString& path) {
    nextAnswer() = path;
}

void SettingsTransfer::catchAlerts(std::function<void(const QString&)> sink) {
    alertSink() = std::move(sink);
}

void SettingsTransfer::chooseFile(bool save, std::function<void(const QString&)> chosen) {
    if (auto answer = std::exchange(nextAnswer(), std::nullopt)) {
        if (!answer->isEmpty()) {
            chosen(*answer);
        }
        return;
    }
    QFileDialog* dialog = nullptr;
    if (save) {
        dialog =
            new QFileDialog(parent_, QStringLiteral("Export Settings"),
                            QDir::home().filePath(SettingsBackup::proposedFileName()), kFilter);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
    } else {
        dialog =
            new QFileDialog(parent_, QStringLiteral("Import Settings"), QDir::homePath(), kFilter);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    connect(dialog, &QFileDialog::fileSelected, this,
            [chosen = std::move(chosen)](const QString& path) {
                if (!path.isEmpty()) {
                    chosen(path);
                }
            });
    present(dialog);
}

void SettingsTransfer::present(QDialog* dialog) {
    // Window-modal without a loop of its own: with one (exec(), the static QFileDialog getters)
    // a page deleted while the dialog is up would be deleted inside that loop, freeing the
    // dialog under the code still running it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void SettingsTransfer::alert(const QString& text, const QString& detail) {
    if (alertSink()) {
        alertSink()(detail.isEmpty() ? text : text + QLatin1Char('\n') + detail);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Meterwick"), text,
                                QMessageBox::Ok, parent_);
    box->setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) {
        // The reason comes from the system; the informative label may read markup.
        box->setInformativeText(detail.toHtmlEscaped());
    }
    present(box);
}

void SettingsTransfer::exportSettings() {
    auto data = SettingsBackup::exportFile(defaults_);
    if (!data) {
        return;
    }
    chooseFile(true, [this, bytes = std::move(*data)](const QString& path) {
        // Written beside the target and renamed over it: a failed write keeps an earlier good
        // file.
        if (const auto error = SafeFile::replace(SettingsBackup::withExtension(path), bytes)) {
            alert(QStringLiteral("Couldn't save the settings file."), *error);
        }
    });
}

void SettingsTransfer::importSettings() {
    chooseFile(false, [this](const QString& path) {
        // A pipe or a slow disk must not freeze the application: read elsewhere, decide here.
        CappedFile::readLater(path, SettingsBackup::kMaxFileSize)
            .then(this, [this](const std::optional<QByteArray>& file) { finishImport(file); });
    });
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
        relauncher_->quitAndRestart();
    }
}
