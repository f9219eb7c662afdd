/*
 * Looks up a tool by id and paints its icon, hiding the widget when the lookup finds nothing.
 */
#include "ui/panel/ToolGlyph.h"

#include "ui/kit/ToolIcon.h"

#include <QPainter>

#include <cmath>

ToolGlyph::ToolGlyph(double size, QWidget* parent) : QWidget(parent), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToolGlyph::setTool(const QString& toolId) {
    // The same known tool needs no work. After a failed lookup tool_ is empty, so that id is
    // looked up again each time.
    if (tool_ && tool_->id == toolId) {
        return;
    }
    tool_ = ToolInfo::find(toolId);
    setVisible(tool_.has_value());
    update();
}

QSize ToolGlyph::sizeHint() const {
    const int side = int(std::ceil(size_));
    return {side, side};
}

void ToolGlyph::paintEvent(QPaintEvent*) {
    if (!tool_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ToolIcon::paint(painter, *tool_, QRectF(0, 0, size_, size_));
}
