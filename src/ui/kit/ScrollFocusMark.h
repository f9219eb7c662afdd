#pragma once

class QAbstractScrollArea;

// A scroll area that the Tab key stops at (so that its page moves with the arrow and page keys:
// a long text, a step with nothing else to focus) shows the focus mark around its view while the
// keyboard brought the focus there. Without it the stop would be invisible.
namespace ScrollFocusMark {

void attach(QAbstractScrollArea* area);

}  // namespace ScrollFocusMark
