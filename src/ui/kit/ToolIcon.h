#pragma once

#include "model/ToolInfo.h"

#include <QImage>
#include <QWidget>

class IconCache;
class QPainter;

// A tool's square icon from the best source at hand: the application's own image for the tool,
// else the favicon the icon cache holds for it, else a tile of the tool's colour with its symbol.
// Both forms share one rounded outline. Every icon follows the cache registered with
// `useIconCache`: when the cache publishes, icons drawn as tiles turn into the favicon.
class ToolIcon : public QWidget {
    Q_OBJECT
public:
    ToolIcon(const ToolInfo& tool, double size, QWidget* parent = nullptr);
    ~ToolIcon() override;

    QSize sizeHint() const override;

    // The cache every icon reads (the application's one cache); null for none. Icons already
    // on screen redraw from it.
    static void useIconCache(const IconCache* cache);
    // The favicon the registered cache holds for the tool, or a null image.
    static QImage cachedIcon(const QString& toolId);

    // Which picture an icon of the tool draws now.
    enum class Source { toolImage, cachedIcon, tile };
    static Source source(const ToolInfo& tool);

    // Draws the icon into `square` from the best source (see `source`).
    static void paint(QPainter& painter, const ToolInfo& tool, const QRectF& square);

    // Drawn grey (the tool-tile look of a tool that is not active).
    void setGreyed(bool greyed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToolInfo tool_;
    double size_;
    bool greyed_ = false;
};
