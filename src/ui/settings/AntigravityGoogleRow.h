#pragma once

#include <QPointer>
#include <QWidget>

class AntigravityGoogle;
class QComboBox;
class QLabel;
class UsageStore;

// Antigravity's "Source" row: its label, the picker and the last Google sign-in error under it. A
// choice stores the source and asks the store to read again. (A Google sign-in that finishes makes
// the application read again, wherever it was started.)
class AntigravityGoogleRow : public QWidget {
    Q_OBJECT
public:
    // `google` may be null (no sign-in in this build).
    AntigravityGoogleRow(AntigravityGoogle* google, UsageStore& store, QWidget* parent = nullptr);

    QComboBox* picker() const { return picker_; }
    QLabel* failure() const { return failure_; }

private:
    void showFailure();

    QPointer<AntigravityGoogle> google_;
    UsageStore& store_;
    QComboBox* picker_;
    QLabel* failure_;
};
