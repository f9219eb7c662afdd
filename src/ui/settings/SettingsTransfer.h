#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Defaults;
class QWidget;
class Relauncher;

// "Export Settings…" and "Import Settings…": the file dialogs, the alerts and, after an import,
// the restart through which every part reads the imported values afresh.
class SettingsTransfer : public QObject {
    Q_OBJECT
public:
    // `program` is what the restart starts (the running executable, or the AppImage it came from).
    SettingsTransfer(Defaults& defaults, Relauncher* relauncher, QString program,
                     QWidget* parent = nullptr);

    // A name that doesn't end in ".meterwick-settings" gets it, so the import dialog lists the
    // file.
    void exportSettings();
    // Returns at once: the chosen file is read on a worker thread (only a regular file, up to
    // the size a settings file can have), then checked and stored here. Once it is stored the
    // application ends and starts anew; when it cannot be (a full disk), an alert says why and
    // the running settings stay.
    void importSettings();

    // Tests answer the next file dialog with `path` (empty: cancelled) instead of showing one.
    static void answerNextFileDialog(const QString& path);
    // Tests receive each alert's text instead of a modal box; an empty function shows boxes.
    static void catchAlerts(std::function<void(const QString& text)> sink);

private:
    std::optional<QString> chooseFile(bool save);
    void alert(const QString& text, const QString& detail = {});
    void finishImport(const std::optional<QByteArray>& file);

    Defaults& defaults_;
    Relauncher* relauncher_;
    QString program_;
    QWidget* parent_;
};
