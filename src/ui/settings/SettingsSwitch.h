#pragma once

#include <QAbstractButton>

// An on/off switch drawn as a track with a sliding knob. It is a checkable button: `clicked`
// comes only from the user, `toggled` from every change, so a page writes its setting on
// `clicked` and never on display. Screen readers hear a check box whose "Toggle" clicks it, as a
// pointer or Space does.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where the knob stands: 0 off, 1 on, in between while it moves.
    double knob() const { return knob_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    double knob_ = 0;
};
