/*
 * Builds a card with a tool's icon and name, a wrapping prompt and a login button. The prompt and
 * the button have no text until setTool is called, which asks placeName for the wording and keeps
 * the id that a click passes to logIn. The card itself holds no login state.
 */
#include "ui/panel/WebLoginCard.h"

#include "ui/kit/ReturnClicks.h"
#include "ui/panel/PanelLabel.h"
#include "ui/panel/ToolGlyph.h"
#include "ui/panel/ToolName.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

WebLoginCard::WebLoginCard(std::function<QString(const QString&)> placeName,
                           std::function<void(const QString&)> logIn, QWidget* parent)
    : CardFrame(14, parent), placeName_(std::move(placeName)), logIn_(std::move(logIn)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins(14, 14, 14, 14) + kShadowRoom);
    layout->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    icon_ = new ToolGlyph(22, this);
    name_ = new PanelLabel(13, KitFont::Weight::semibold, KitColors::textPrimary, this);
    header->addWidget(icon_);
    header->addWidget(name_);
    header->addStretch(1);
    layout->addLayout(header);
    prompt_ = new PanelLabel(11.5, KitFont::Weight::regular, KitColors::textMuted, this);
    // The place's name comes from outside and can be long, so the prompt may run over several
    // lines.
    prompt_->setWordWrap(true);
    layout->addWidget(prompt_);

    button_ = new QPushButton(this);
    button_->setCursor(Qt::PointingHandCursor);
    button_->setFont(KitFont::font(12, KitFont::Weight::medium));
    // Filled with the panel's indigo by the application's style, as its other buttons.
    button_->setProperty("prominent", true);
    button_->setProperty("accent", KitColors::accentIndigo);
    button_->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 12px; color: white; }"));
    // Left alignment keeps the button at its own width; without it the column would stretch it
    // across the card.
    layout->addWidget(button_, 0, Qt::AlignLeft);
    ReturnClicks::install(*button_);
    connect(button_, &QPushButton::clicked, this, [this] {
        // Each click asks again; what a second sign-in does while one runs is the sign-in's.
        if (logIn_) {
            // Passes the id from the latest setTool, not one fixed when the card was built.
            logIn_(toolId_);
        }
    });
}

void WebLoginCard::setTool(const QString& toolId) {
    toolId_ = toolId;
    // Without a placeName function the texts fall back to a general wording, so the sentence still
    // reads.
    const QString place = placeName_ ? placeName_(toolId) : QStringLiteral("the website");
    icon_->setTool(toolId);
    name_->display(toolName(toolId));
    setAccessibleName(toolName(toolId));
    prompt_->display(QStringLiteral("Log in with ") + place +
                     QStringLiteral(" to see your usage."));
    // A button's text can't be set as plain: an ampersand would become a shortcut.
    button_->setText(QString(QStringLiteral("Log in with ") + place)
                         .replace(QLatin1Char('&'), QStringLiteral("&&")));
}
