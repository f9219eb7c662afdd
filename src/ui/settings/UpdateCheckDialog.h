#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class Updater;

// The window of a check the user started: it appears when the updater reports a visible check,
// shows its progress with Cancel, then the outcome: up to date, an update with "Install and
// Relaunch" (or "Open Download Page" where we cannot install) and "Later", or the error.
// Closing it in any way dismisses the check. One is made at start and kept.
class UpdateCheckDialog : public QDialog {
    Q_OBJECT
public:
    explicit UpdateCheckDialog(Updater& updater, QWidget* parent = nullptr);

protected:
    void reject() override;

private:
    void refresh();

    Updater& updater_;
    QLabel* title_;
    QLabel* message_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QPushButton* install_;
    QPushButton* openPage_;
    QPushButton* later_;
    QPushButton* ok_;
};
