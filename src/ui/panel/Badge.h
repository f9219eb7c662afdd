#pragma once

#include "ui/kit/KitColors.h"

#include <QWidget>

#include <optional>

// A short text on a filled shape: the plan capsule and the via tag of the provider card. The
// text is data and is drawn as it is, ending in "…" when the card has no room for all of it.
class Badge : public QWidget {
    Q_OBJECT
public:
    struct Look {
        double pixels = 10;
        bool semibold = false;
        QMarginsF padding;
        double radius = -1;  // below 0: a capsule
        KitColors::Dynamic fill;
        std::optional<KitColors::Dynamic> stroke;
        KitColors::Dynamic text;
    };
    explicit Badge(Look look, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setLook(const Look& look);

    // The text as drawn at the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // A cut text shows whole as the tooltip.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;

    Look look_;
    QString text_;
};
