#pragma once

#include "ui/onboarding/RoundedBox.h"

#include <QString>

// "How to read it": what the ring, the violet ring, red, the clock and scrolling mean, in a
// small grid on the closing step. Scrolling is over the tray's item: without a tray
// (`withTray` false) its line is left out.
class ReadingGuide : public RoundedBox {
    Q_OBJECT
public:
    explicit ReadingGuide(bool withTray = true, QWidget* parent = nullptr);

    // Our fixed texts mark bold runs with "**"; everything else is shown as it stands.
    static QString markupToHtml(const QString& text);
};
