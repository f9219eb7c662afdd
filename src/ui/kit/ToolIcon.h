#pragma once

#include "model/ToolInfo.h"

#include <QImage>
#include <QWidget>

class QPainter;

// A tool's square icon: its image from the resources when there is one, else its symbol in
// white on a rounded square filled with a gradient of the tool's colour. (Downloaded favicons
// are not kept yet, so the cache has none to offer.)
class ToolIcon : public QWidget {
    Q_OBJECT
public:
    ToolIcon(const ToolInfo& tool, double size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Draws the icon into `square`.
    static void paint(QPainter& painter, const ToolInfo& tool, const QRectF& square);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToolInfo tool_;
    double size_;
};
