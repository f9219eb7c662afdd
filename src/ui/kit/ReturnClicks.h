#pragma once

class QAbstractButton;

// Return and Enter click a button that has the keyboard focus, as Space does: outside dialogs
// Qt's buttons take Space only.
namespace ReturnClicks {

void install(QAbstractButton& button);

}  // namespace ReturnClicks
