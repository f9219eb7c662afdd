#pragma once

#include "model/ToolInfo.h"

#include <QElapsedTimer>
#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <optional>

class Clock;
class QVariantAnimation;

// The welcome step's row of tool icons: they drop in one after another, then bob gently; the
// icon under the pointer grows, tilts and lifts above its neighbours.
class WelcomeIconRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double kIconSize = 56;
    static constexpr double kOverlap = 10;
    static constexpr double kRevealStepSeconds = 0.09;
    static constexpr double kFloatDelaySeconds = 0.5;
    // One bob, up and back, and how far each icon starts after its left neighbour.
    static constexpr double kBobCycleSeconds = 4.4;
    static constexpr double kBobStaggerSeconds = 0.15;

    // Where an icon is headed: what the hover and the bobbing ask of it.
    struct Pose {
        double scale = 1;
        double rotation = 0;  // degrees, clockwise
        double lift = 0;      // points, negative is up
        double shadowOpacity = 0.12;
        double shadowRadius = 4;
        double shadowOffset = 2;
        int z = 0;
    };

    // Starts the reveal at once, on `clock`: one more icon every 0.09 s, then the bobbing.
    explicit WelcomeIconRow(Clock& clock, QWidget* parent = nullptr);
    ~WelcomeIconRow() override;

    int shown() const { return shown_; }
    bool floating() const { return float_; }
    std::optional<QString> hovered() const { return hovered_; }

    // The pointer entered (or left) the tool's icon. Leaving clears the hover only when it is
    // still that tool's, so entering a neighbour before leaving the last icon keeps the
    // neighbour.
    void setHovered(bool inside, const QString& toolId);
    Pose pose(int index) const;
    // The icon's square when at rest, in the row's coordinates.
    QRectF iconRect(int index) const;

    QSize sizeHint() const override;

    // The bob's share (0 at rest … 1 at its farthest) of the icon at `index`, `seconds` after
    // the bobbing began.
    static double bobAt(int index, double seconds);
    // How often the bobbing is looked at: often enough that no icon moves more than half a
    // device pixel between two looks at `devicePixelRatio`, and no more often. An icon is
    // painted again only when it has moved by a whole device pixel.
    static int bobIntervalMs(double devicePixelRatio);
    // Whether the bobbing is being followed now: only while the row is shown.
    bool bobbing() const { return bobTimer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void reveal(int next);
    void startBobbing();
    void bobTick();
    // The icon's lift from the bobbing, in device pixels, rounded.
    int bobPixels(int index) const;
    // The icon at rest with its shadow, drawn once per device pixel ratio.
    const QPixmap& restingPicture(int index);
    std::optional<int> iconAt(QPointF point) const;

    Clock& clock_;
    QList<ToolInfo> tools_;
    int shown_ = 0;
    bool float_ = false;
    std::optional<QString> hovered_;
    // Per icon, each animation's current value: the reveal (0 hidden … 1 landed), the hover
    // (0 … 1) and the bobbing (-1 … 1).
    QList<double> revealed_;
    QList<double> hoverAmount_;
    QList<double> bob_;
    QList<QVariantAnimation*> hoverAnimations_;
    QTimer bobTimer_;
    QElapsedTimer bobClock_;
    double bobSeconds_ = 0;  // where the bobbing stood when the row was last hidden
    QList<int> paintedBob_;  // device pixels, as last painted
    QList<QPixmap> resting_;
};
