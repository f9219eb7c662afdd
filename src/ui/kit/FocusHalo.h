#pragma once

#include <QPointer>
#include <QWidget>

// The focus mark of a control too small to carry one inside its edge (a bare symbol): a ring in
// the highlight colour just outside it, shown while the control has the keyboard focus. It is
// the control's sibling, so it may draw over the margin around the control.
class FocusHalo : public QWidget {
    Q_OBJECT
public:
    // Follows `control` for as long as both live; `room` is how far the ring stands out.
    explicit FocusHalo(QWidget& control, int room = 3, double radius = 5);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> control_;
    int room_;
    double radius_;
};
