#pragma once

class QScrollArea;
class QWidget;

// Scrolling content that shows the window behind it: no frame fill, no viewport fill, no fill
// of its own. `QScrollArea::setWidget` turns the content's background filling back on, which in
// the dark look paints the palette's window grey between a panel's header and footer.
namespace ClearScroll {

// Puts `content` into `area` and clears every fill the scroll area would paint.
void setWidget(QScrollArea* area, QWidget* content);

}  // namespace ClearScroll
