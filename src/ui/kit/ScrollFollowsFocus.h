#pragma once

class QScrollArea;

// A scroll area whose view goes to the control inside it that the keyboard (Tab, Shift+Tab, a
// shortcut) gives the focus to, so that the focus and its mark never sit out of sight. Only the
// keys move the view: a click lands where the user sees, and focus that code or the window's
// activation gives leaves the view where the user left it.
namespace ScrollFollowsFocus {

void attach(QScrollArea* area);

}  // namespace ScrollFollowsFocus
