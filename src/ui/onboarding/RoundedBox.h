#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// A plain container on a rounded, faintly filled rectangle: the welcome window's rows and boxes.
// The fill is worked out from the palette at each paint, so it follows a change of look.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    using Fill = std::function<QColor(const QPalette&)>;

    // The text colour at `opacity`: the faint grey that sits on light and dark alike.
    static Fill faint(double opacity);

    RoundedBox(double radius, Fill fill, QWidget* parent = nullptr);

    void setFill(Fill fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    Fill fill_;
};
