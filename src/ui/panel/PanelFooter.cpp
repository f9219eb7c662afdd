/*
 * Shows the freshness text, the sync state and a quit button in one row under a thin line. The
 * constructor builds all parts once, and `setState` then only changes their texts and visibility,
 * so it can be called as often as the state changes. A click on the quit button is passed on as
 * `quitClicked`; nothing is closed here.
 */
#include "ui/panel/PanelFooter.h"

#include "ui/kit/KitColors.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/ToolTipText.h"
#include "ui/panel/PanelLabel.h"
#include "ui/panel/PanelTexts.h"

#include <QHBoxLayout>
#include <QPainter>

PanelFooter::PanelFooter(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(6);
    freshness_ = new PanelLabel(11, KitFont::Weight::regular, KitColors::textFaint, this);
    separator_ = new PanelLabel(11, KitFont::Weight::regular, KitColors::textFaint, this);
    separator_->display(QStringLiteral("·"));
    syncSymbol_ = new SymbolView(QStringLiteral("icloud"), 12, KitColors::textFaint, this);
    syncWord_ = new PanelLabel(11, KitFont::Weight::regular, KitColors::textFaint, this);
    quit_ = new SymbolButton(QStringLiteral("power"), 13, KitColors::textFaint, this);
    quit_->setHelp(QStringLiteral("Quit Meterwick"));
    layout->addWidget(freshness_);
    layout->addWidget(separator_);
    layout->addWidget(syncSymbol_);
    layout->addWidget(syncWord_);
    // Takes up the free width, which keeps the quit button at the right edge whether or not the
    // sync parts are shown.
    layout->addStretch(1);
    layout->addWidget(quit_);
    connect(quit_, &QAbstractButton::clicked, this, &PanelFooter::quitClicked);
    // Comes last because it uses the labels and the symbol made above. The row starts without a
    // sync state.
    setState(false, std::nullopt, std::nullopt);
}

void PanelFooter::setState(bool checking, const std::optional<QDateTime>& lastUpdated,
                           const std::optional<QString>& syncStatus) {
    freshness_->display(PanelTexts::freshness(checking, lastUpdated));
    const std::optional<PanelTexts::SyncState> sync = PanelTexts::syncState(syncStatus);
    // The casts give the list one element type, which a loop over braces needs. The dot goes with
    // the sync parts, so it never trails the freshness text alone.
    for (QWidget* part : {static_cast<QWidget*>(separator_), static_cast<QWidget*>(syncSymbol_),
                          static_cast<QWidget*>(syncWord_)}) {
        part->setVisible(sync.has_value());
    }
    // The hidden parts keep their old word and tooltip; both are set anew before a later state is
    // seen.
    if (!sync) {
        return;
    }
    syncSymbol_->setSymbol(
        sync->synced ? QStringLiteral("icloud") : QStringLiteral("exclamationmark.icloud"),
        KitColors::textFaint);
    syncWord_->display(sync->word);
    // The reason comes from outside: escaped, so it shows as written.
    setPlainToolTip(*syncWord_, sync->tooltip);
    syncSymbol_->setHelp(sync->tooltip);
}

void PanelFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), KitColors::cardBorder.resolve(*this));
}
