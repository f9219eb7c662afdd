/*
 * Lays a transparent child widget over a scroll area and shows the focus mark on it while focus
 * that came by Tab or Shift+Tab stays there. The overlay filters the area's events: focus arriving
 * shows it, focus leaving hides it, and a resize refits it. Focus that arrives by a click or by
 * window activation leaves it hidden.
 */
#include "ui/kit/ScrollFocusMark.h"

#include "ui/kit/FocusMark.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

namespace {

// Lies over the area, its view and its scroll bars, and lets every press through.
class Overlay : public QWidget {
public:
    // Belongs to the area as its child and is deleted with it, so area_ needs no null check.
    explicit Overlay(QAbstractScrollArea* area) : QWidget(area), area_(area) {
        setObjectName(QStringLiteral("focusMark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        area->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != area_) {
            return false;
        }
        switch (event->type()) {
            case QEvent::FocusIn: {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                    setGeometry(area_->rect());
                    show();
                    // Raised at each showing, since children the area gained later would otherwise
                    // lie on top.
                    raise();
                }
                break;
            }
            case QEvent::FocusOut:
                hide();
                break;
            case QEvent::Resize:
                // Followed even while hidden; the geometry is not tied to being visible.
                setGeometry(area_->rect());
                break;
            default:
                break;
        }
        // The events are only observed: returning true would keep the area from handling its own
        // focus and resizing.
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FocusMark::paint(painter, QRectF(rect()), 6, area_->palette());
    }

private:
    QAbstractScrollArea* area_;
};

}  // namespace

namespace ScrollFocusMark {

void attach(QAbstractScrollArea* area) {
    new Overlay(area);
}

}  // namespace ScrollFocusMark
