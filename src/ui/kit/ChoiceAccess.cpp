/*
 * Connects self-drawn choice widgets to Qt's accessibility layer. The first `ChoiceAccess` built
 * installs a factory, which Qt then asks for an interface when a widget is queried. That interface
 * keeps no state of its own: it reads `isChosen` and forwards a press to `choose`.
 */
#include "ui/kit/ChoiceAccess.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

class ChoiceInterface : public QAccessibleWidget {
public:
    ChoiceInterface(QWidget* widget, ChoiceAccess* choice)
        : QAccessibleWidget(widget, QAccessible::RadioButton), choice_(choice) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = choice_->isChosen();
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // Assistive tools can call this without a mouse or key event, so the disabled state
            // has to be checked here.
            if (widget()->isEnabled()) {
                choice_->choose();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == pressAction()) {
            return {QStringLiteral("Space")};
        }
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    ChoiceAccess* choice_;
};

QAccessibleInterface* choiceFactory(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    // `ChoiceAccess` is no QWidget, so this casts across to the other base of the same object; it
    // succeeds only for widgets inheriting both.
    if (auto* choice = dynamic_cast<ChoiceAccess*>(widget)) {
        return new ChoiceInterface(widget, choice);
    }
    // Null leaves other widgets to Qt's remaining factories.
    return nullptr;
}

}  // namespace

ChoiceAccess::ChoiceAccess() {
    // A function-local static runs its initialiser once, so many choices still install one
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(choiceFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void ChoiceAccess::announceChosen(QWidget* widget) {
    QAccessible::State changed;
    // The event's state marks which flags changed, not their new values, so `checked` is set even
    // when the choice was just deselected. Readers get the value from `state()`, so `isChosen`
    // must already be up to date.
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}
