#pragma once

#include <QColor>
#include <QWidget>

// The bar of a limit row on a tool card: a 5-high track with the share used filled from the
// leading edge, never narrower than 3, red from 90 %, else in the tool's colour. A share that is
// not a number shows the 3-wide stub and is never red.
class LimitRowBar : public QWidget {
    Q_OBJECT
public:
    LimitRowBar(double percent, QColor toolColour, QWidget* parent = nullptr);

    static double fillWidth(double percent, double trackWidth);
    static QColor fillColour(double percent, const QColor& toolColour);

    double percent() const { return percent_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double percent_;
    QColor toolColour_;
};
