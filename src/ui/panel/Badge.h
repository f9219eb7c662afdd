#pragma once

#include "ui/kit/KitColors.h"

#include <QWidget>

#include <optional>

// A short text on a filled shape: the plan capsule and the via tag of the provider card. The
// text is data and is drawn as it is.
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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;

    Look look_;
    QString text_;
};
