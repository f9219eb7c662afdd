/*
 * Lays out an icon, the tool's name over a fixed "Tracking paused" line, and a Resume button
 * pushed to the far edge by a stretch. setTool keeps the id and fills in the icon and name; a
 * click hands that id to the callback, so one card can serve another tool without being wired
 * again.
 */
#include "ui/panel/PausedCard.h"

#include "ui/kit/ReturnClicks.h"
#include "ui/panel/PanelLabel.h"
#include "ui/panel/ToolGlyph.h"
#include "ui/panel/ToolName.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

PausedCard::PausedCard(std::function<void(const QString&)> resume, QWidget* parent)
    : CardFrame(14, parent), resume_(std::move(resume)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(QMargins(14, 14, 14, 14) + kShadowRoom);
    layout->setSpacing(10);
    icon_ = new ToolGlyph(22, this);
    layout->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new PanelLabel(13, KitFont::Weight::semibold, KitColors::textPrimary, this);
    texts->addWidget(name_);
    auto* paused = new PanelLabel(11, KitFont::Weight::regular, KitColors::textMuted, this);
    paused->display(QStringLiteral("Tracking paused"));
    texts->addWidget(paused);
    layout->addLayout(texts);
    layout->addStretch(1);
    button_ = new QPushButton(QStringLiteral("Resume"), this);
    button_->setFont(KitFont::font(11));
    layout->addWidget(button_);
    ReturnClicks::install(*button_);
    // The id is read at the time of the click, so the callback gets the one from the latest
    // setTool. An empty callback makes the click do nothing.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (resume_) {
            resume_(toolId_);
        }
    });
}

void PausedCard::setTool(const QString& toolId) {
    toolId_ = toolId;
    icon_->setTool(toolId);
    name_->display(toolName(toolId));
    setAccessibleName(toolName(toolId));
}
