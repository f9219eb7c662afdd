#pragma once

class QWidget;

// One of a group of choices that we draw ourselves (a tray style card, a look swatch, a page of
// the sidebar, a look on the welcome window, a tool tile of the panel), announced to screen readers
// as the toolkit's own radio button is: a radio button, checked while it is the chosen one, whose
// press action chooses it. Readers otherwise hear a push button or a nameless filler and never what
// is chosen.
class ChoiceAccess {
public:
    ChoiceAccess();
    virtual ~ChoiceAccess() = default;

    virtual bool isChosen() const = 0;
    // What a click on it does.
    virtual void choose() = 0;

    // Tells readers that `widget` (the widget that is this choice) became chosen or not.
    static void announceChosen(QWidget* widget);

    ChoiceAccess(const ChoiceAccess&) = delete;
    ChoiceAccess& operator=(const ChoiceAccess&) = delete;
};
