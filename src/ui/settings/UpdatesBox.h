#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class Updater;

// The software-update block of the About page: a found update with "Update Now", a manual
// check, the switch for automatic checks, and a note while this build has no update feed. It
// keeps no state: it shows the updater's values as they change and calls its operations.
class UpdatesBox : public QWidget {
    Q_OBJECT
public:
    explicit UpdatesBox(Updater& updater, QWidget* parent = nullptr);

private:
    void refresh();

    Updater& updater_;
    QWidget* found_;
    QLabel* foundLabel_;
    QPushButton* updateNow_;
    QPushButton* check_;
    QCheckBox* autoCheck_;
    QLabel* note_;
};
