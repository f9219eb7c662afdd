#include "ui/kit/ScrollFollowsFocus.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QScrollArea>

namespace {

const char* const kFollowsFocus = "meterwickFollowsFocus";

// Qt's own scroll area follows the focus only while Tab moves it between the area's own
// controls: Tab from outside (a sidebar, a footer) lands on a control below the view and leaves
// it there. One filter on the application sees every focus change, wherever the area is.
class FocusFollower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) {
            return false;
        }
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
            reason != Qt::ShortcutFocusReason) {
            return false;
        }
        auto* focus = static_cast<QWidget*>(watched);
        // The innermost area first, so that each outer one sees where the inner one put it.
        for (QWidget* up = focus->parentWidget(); up != nullptr; up = up->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(up);
            if (area != nullptr && area->property(kFollowsFocus).toBool() &&
                area->widget() != nullptr && area->widget()->isAncestorOf(focus)) {
                area->ensureWidgetVisible(focus);
            }
        }
        return false;
    }
};

}  // namespace

namespace ScrollFollowsFocus {

void attach(QScrollArea* area) {
    area->setProperty(kFollowsFocus, true);
    if (QCoreApplication* app = QCoreApplication::instance();
        app != nullptr && !app->property(kFollowsFocus).toBool()) {
        app->setProperty(kFollowsFocus, true);
        app->installEventFilter(new FocusFollower(app));
    }
}

}  // namespace ScrollFollowsFocus
