#pragma once

#include "model/ToolInfo.h"

#include <QWidget>

#include <optional>

// A tool's icon that can change tool: the kit's tool icon for a known tool, nothing (and no
// room) for one the catalogue does not know.
class ToolGlyph : public QWidget {
    Q_OBJECT
public:
    ToolGlyph(double size, QWidget* parent = nullptr);

    void setTool(const QString& toolId);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    std::optional<ToolInfo> tool_;
};
