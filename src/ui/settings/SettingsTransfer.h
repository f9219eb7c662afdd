#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Defaults;
class QDialog;
class QWidget;
class Relauncher;

// "Export Settings…" and "Import Settings…": the file dialogs, the alerts and, after an import,
// the restart through which every part reads the imported values afresh.
//
// Its dialogs belong to `parent` and run no event loop of their own: a parent that goes while
// one is up (a page replaced through the sidebar, which a screen reader reaches past the
// dialog) takes the dialog with it, and what it would have answered is dropped.
class SettingsTransfer : public QObject {
    Q_OBJECT
public:
    SettingsTransfer(Defaults& defaults, Relauncher* relauncher, QWidget* parent = nullptr);

    // Returns at once; the file is written once it is chosen. A name that doesn't end in
    // ".meterwick-settings" gets it, so the import dialog lists the file.
    void exportSettings();
    // Returns at once: the file, once chosen, is read on a worker thread (only a regular file, up
    // to the size a settings file can have), then checked and stored here. Once it is stored the
    // application ends and starts anew; when it cannot be (a full disk), an alert says why and
    // the running settings stay.
    void importSettings();

    // Tests answer the next file dialog with `path` (empty: cancelled) instead of showing one;
    // the answer is taken at once.
    static void answerNextFileDialog(const QString& path);
    // Tests receive each alert's text instead of a modal box; an empty function shows boxes.
    static void catchAlerts(std::function<void(const QString& text)> sink);

private:
    // Asks for a file; `chosen` runs with its path, never after a cancel nor once this transfer
    // is gone.
    void chooseFile(bool save, std::function<void(const QString& path)> chosen);
    void alert(const QString& text, const QString& detail = {});
    // Opens `dialog` over its parent's window and returns: closed, it is deleted.
    static void present(QDialog* dialog);
    void finishImport(const std::optional<QByteArray>& file);

    Defaults& defaults_;
    Relauncher* relauncher_;
    QWidget* parent_;
};
