#pragma once

#include <QAbstractButton>
#include <QString>

class QVariantAnimation;

// The small icon buttons of the panel header: a 34 × 26 rounded tile around a symbol that
// brightens under the pointer (ease-out, 0.15 s) and shrinks to 0.92 while pressed (a spring
// without overshoot). The whole tile clicks, its transparent margin included. It animates the
// same whatever the desktop's reduced-motion setting. Tab reaches it; a ring inside its edge marks
// the focus, and Space, Return or Enter clicks it.
class PanelIconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PanelIconButton(const QString& symbol, QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    // Turns the symbol about its centre, in degrees (the refresh button spins while it works).
    void setSymbolRotation(double degrees);

    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

    // The look now: 0 at rest … 1 hovered, and the scale (1 … 0.92).
    double hoverAmount() const { return hover_; }
    double scale() const { return scale_; }
    QVariantAnimation& hoverAnimation() { return *hoverAnimation_; }
    QVariantAnimation& pressAnimation() { return *pressAnimation_; }

    static constexpr int kWidth = 34;
    static constexpr int kHeight = 26;
    static constexpr double kPressedScale = 0.92;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void animateTo(QVariantAnimation& animation, double current, double target);

    QString symbol_;
    double rotation_ = 0;
    double hover_ = 0;
    double scale_ = 1;
    QVariantAnimation* hoverAnimation_;
    QVariantAnimation* pressAnimation_;
};
