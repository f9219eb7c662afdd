#pragma once

#include <QWidget>

// A widget wearing the panel's card styling (fill, inner border, soft shadow) around its layout.
// The shadow needs a little room, so the card is drawn a few pixels inside the widget and the
// content margins grow by as much.
class CardFrame : public QWidget {
    Q_OBJECT
public:
    CardFrame(double radius, QWidget* parent = nullptr);

    void setCardOn(bool on);
    bool cardOn() const { return on_; }

    // Room kept around the card for its shadow.
    static constexpr QMargins kShadowRoom{2, 1, 2, 3};
    // The card's rectangle inside the widget.
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    bool on_ = true;
};
