/*
 * Watches a button's key presses and turns a plain Return or Enter into a click, swallowing the
 * key so that nothing else acts on it.
 */
#include "ui/kit/ReturnClicks.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace {

class Filter : public QObject {
public:
    // A child of the button, so the filter is deleted with it and the reference stays valid.
    explicit Filter(QAbstractButton& button) : QObject(&button), button_(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, which must not count as a modifier here.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain &&
            !key->isAutoRepeat() && button_.isEnabled()) {
            button_.click();
            return true;
        }
        return false;
    }

private:
    QAbstractButton& button_;
};

}  // namespace

namespace ReturnClicks {

void install(QAbstractButton& button) {
    button.installEventFilter(new Filter(button));
}

}  // namespace ReturnClicks
