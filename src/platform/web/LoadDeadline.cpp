#include "platform/web/LoadDeadline.h"

#include "platform/Clock.h"

#include <QWebEnginePage>

LoadDeadline::LoadDeadline(QWebEnginePage* page, Clock& clock)
    : QObject(page), page_(page), clock_(clock) {
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        // Only the latest load's deadline counts; the engine may report the end of a load it
        // replaced after the start of the new one, so a finish does not cancel anything.
        const quint64 load = ++load_;
        clock_.callAfter(kLoadTimeout, this, [this, load] {
            if (load != load_ || !page_ || !page_->isLoading()) {
                return;
            }
            page_->triggerAction(QWebEnginePage::Stop);
            emit expired();
        });
    });
}
