#pragma once

#include <QWidget>

// A thin horizontal bar filled to a usage share, in the colour of its level.
class LimitBarView : public QWidget {
    Q_OBJECT
public:
    explicit LimitBarView(double percent, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {200, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double percent_;
};
