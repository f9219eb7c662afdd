#pragma once

#include <QString>

#include <functional>
#include <optional>

class Defaults;
class QWidget;
class Relauncher;

// "Export Settings…" and "Import Settings…": the file dialogs, the alerts and, after an import,
// the restart through which every part reads the imported values afresh.
class SettingsTransfer {
public:
    // `program` is what the restart starts (the running executable, or the AppImage it came from).
    SettingsTransfer(Defaults& defaults, Relauncher* relauncher, QString program,
                     QWidget* parent = nullptr);

    void exportSettings();
    // On success the application ends and starts anew.
    void importSettings();

    // Tests answer the next file dialog with `path` (empty: cancelled) instead of showing one.
    static void answerNextFileDialog(const QString& path);
    // Tests receive each alert's text instead of a modal box; an empty function shows boxes.
    static void catchAlerts(std::function<void(const QString& text)> sink);

private:
    std::optional<QString> chooseFile(bool save);
    void alert(const QString& text, const QString& detail = {});

    Defaults& defaults_;
    Relauncher* relauncher_;
    QString program_;
    QWidget* parent_;
};
