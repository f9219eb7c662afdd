#pragma once

#include "model/ProviderReport.h"
#include "ui/kit/ChoiceAccess.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QSet>

#include <optional>

class QHBoxLayout;
class QVariantAnimation;
class OverviewRings;

// One tool in the ring row: its session ring with the percent counting up, the name (or
// "Refilled"), and on hover the weekly share and the time to the session reset. A button: a
// click chooses the tool, and so do Space, Return and Enter while Tab has brought the focus to
// it (a ring inside its card marks that); the arrow keys move the focus to the tile beside and
// choose its tool. Screen readers hear the tiles as one group of radio buttons, the chosen tool
// checked.
class RingTile : public QAbstractButton, public ChoiceAccess {
    Q_OBJECT
public:
    RingTile(OverviewRings& row, QWidget* parent);

    void setReport(const ProviderReport& report);
    const ProviderReport& report() const { return report_; }

    // The panel's chosen tool is this tile's (the one drawn on a card).
    bool isChosen() const override;
    void choose() override { click(); }

    // The ring's colour: none without a session bar, red from 90 % used, else the tool's.
    QColor ringColor() const;
    // The percent in the ring's centre at full fill (the share left when the panel shows that).
    double shownPercent() const;
    QString nameLine() const;
    // Where the ring lies in the tile, at rest.
    QRectF ringRect() const;
    QString detailLine() const;
    double hoverAmount() const { return hover_; }
    QVariantAnimation& hoverAnimation() { return *hoverAnimation_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class OverviewRings;
    void setHovered(bool hovered, bool animated);

    OverviewRings& row_;
    ProviderReport report_;
    double hover_ = 0;
    QVariantAnimation* hoverAnimation_;
};

// The row of ring tiles, one per panel report: the panel's tool picker. The rings fill from
// empty each time `replay` is called (the panel opening), at once with reduced motion.
class OverviewRings : public QWidget {
    Q_OBJECT
public:
    explicit OverviewRings(QWidget* parent = nullptr);

    struct Values {
        QList<ProviderReport> reports;
        std::optional<QString> selected;
        QSet<QString> stale;
        QSet<QString> refilled;
        bool showsLeft = false;
        QDateTime now;
    };
    void setValues(const Values& values);
    const Values& values() const { return values_; }
    void setReducedMotion(bool reduced) { reduced_ = reduced; }
    bool reducedMotion() const { return reduced_; }

    // Empties the rings and fills them again over 0.7 s (ease-out), starting on the next turn
    // of the event loop; with reduced motion they are full at once.
    void replay();
    double progress() const { return progress_; }
    QVariantAnimation& fillAnimation() { return *fill_; }

    const std::optional<QString>& hovered() const { return hovered_; }
    QList<RingTile*> tiles() const;
    RingTile* tile(const QString& toolId) const;

signals:
    // A tile was clicked (also the one already chosen).
    void toolChosen(const QString& toolId);

private:
    friend class RingTile;
    void enter(const QString& toolId);
    void leave(const QString& toolId);

    Values values_;
    bool reduced_ = false;
    double progress_ = 0;
    std::optional<QString> hovered_;
    QHBoxLayout* layout_;
    QList<RingTile*> tiles_;
    QVariantAnimation* fill_;
};
