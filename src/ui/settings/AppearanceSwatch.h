#pragma once

#include "model/SettingsEnums.h"

#include <QWidget>

// A miniature panel for one look: light, dark, or for System a light half beside a dark one.
class AppearanceSwatch : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceSwatch(AppAppearance kind, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {120, 78}; }
    AppAppearance kind() const { return kind_; }

    // Draws the miniature into `bounds` (120 × 78 at full size).
    static void paint(QPainter& painter, AppAppearance kind, const QRectF& bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppAppearance kind_;
};
