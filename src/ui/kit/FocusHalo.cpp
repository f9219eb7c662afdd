/*
 * Keeps a transparent widget lined up with another control and paints a ring in it while that
 * control has the focus. The control's events arrive through an event filter, and those that can
 * change the ring lead to follow(), which works out visibility, place and stacking afresh from the
 * control's present state.
 */
#include "ui/kit/FocusHalo.h"

#include "ui/kit/FocusMark.h"

#include <QEvent>
#include <QPainter>

FocusHalo::FocusHalo(QWidget& control, int room, double radius)
    : QWidget(control.parentWidget()), control_(&control), room_(room), radius_(radius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    control.installEventFilter(this);
    follow();
}

bool FocusHalo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_) {
        switch (event->type()) {
            case QEvent::ParentChange:
                // setParent() hides a widget, so follow() has to come after it to show the ring
                // again under the new parent.
                setParent(control_->parentWidget());
                follow();
                break;
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::PaletteChange:
                follow();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusHalo::follow() {
    const bool shown =
        control_ && control_->parentWidget() && control_->isVisible() && control_->hasFocus();
    if (!shown) {
        hide();
        return;
    }
    // Both geometries are in the shared parent's coordinates: with a room of 3, a 16×16 control at
    // (10, 10) gets a 22×22 halo at (7, 7).
    setGeometry(control_->geometry().adjusted(-room_, -room_, room_, room_));
    raise();
    show();
    update();
}

void FocusHalo::paintEvent(QPaintEvent*) {
    if (!control_) {
        return;
    }
    QPainter painter(this);
    FocusMark::paintRing(painter, QRectF(rect()), radius_, control_->palette());
}
