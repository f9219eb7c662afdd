#pragma once

#include "ui/onboarding/RoundedBox.h"

#include <QString>

// "How to read it": what the ring, the violet ring, red, the clock and scrolling mean, in a
// small grid on the closing step.
class ReadingGuide : public RoundedBox {
    Q_OBJECT
public:
    explicit ReadingGuide(QWidget* parent = nullptr);

    // Our fixed texts mark bold runs with "**"; everything else is shown as it stands.
    static QString markupToHtml(const QString& text);
};
