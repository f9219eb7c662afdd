/*
 * Shows the current notice of the rules on a faint blue rounded background and hides itself when
 * there is none. The constructor ties follow to the rules' change signal, and follow sets the
 * text, the accessible name and the visibility together.
 */
#include "ui/panel/RemoteNoticeBanner.h"

#include "services/RemoteRules.h"
#include "ui/kit/SymbolView.h"
#include "ui/panel/PanelLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

RemoteNoticeBanner::RemoteNoticeBanner(RemoteRules& rules, QWidget* parent)
    : QWidget(parent), rules_(rules) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    auto* symbol =
        new SymbolView(QStringLiteral("info.circle.fill"), 13,
                       KitColors::Dynamic{KitColors::systemBlue, KitColors::systemBlue}, this);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    label_ = new PanelLabel(12, KitFont::Weight::regular, KitColors::textPrimary, this);
    label_->setWordWrap(true);
    label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(label_, 1);
    connect(&rules_, &RemoteRules::noticeChanged, this, &RemoteNoticeBanner::follow);
    // The signal tells only of later changes, so this call picks up a notice that is already
    // there, or hides the banner.
    follow();
}

QString RemoteNoticeBanner::text() const {
    return label_->text();
}

void RemoteNoticeBanner::follow() {
    // Trimmed first, so a notice made up of spaces or line breaks counts as none.
    const QString notice = rules_.notice().trimmed();
    label_->display(notice);
    setAccessibleName(notice);
    setVisible(!notice.isEmpty());
}

void RemoteNoticeBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    QColor fill = KitColors::systemBlue;
    fill.setAlphaF(0.08f);
    painter.fillPath(shape, fill);
}
