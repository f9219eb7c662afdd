#pragma once

#include <QWidget>

class QVariantAnimation;

// A small indeterminate progress indicator: a faint ring with a turning arc in the palette's
// secondary text colour, running only while shown.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr, int side = 16);
    QSize sizeHint() const override { return QSize(side_, side_); }
    bool turning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int side_;
    QVariantAnimation* turn_;
    double angle_ = 0;
};
