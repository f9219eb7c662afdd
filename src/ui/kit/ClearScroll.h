#pragma once

class QScrollArea;
class QWidget;

// Scrolling content that shows the window behind it: no frame fill, no viewport fill, no fill
// of its own. `QScrollArea::setWidget` turns the content's background filling back on, which in
// the dark look paints the palette's window grey between a panel's header and footer.
namespace ClearScroll {

// Puts `content` into `area` and clears every fill the scroll area would paint.
void setWidget(QScrollArea* area, QWidget* content);

// A page's column: `content` in a frameless area that scrolls up and down only, follows the
// keyboard focus (ScrollFollowsFocus) and shows the focus mark when Tab stops on it. Give
// `content` no parent before: taken into the area, it comes after the area in the Tab order, as
// on screen.
QScrollArea* column(QWidget* content, QWidget* parent);

}  // namespace ClearScroll
