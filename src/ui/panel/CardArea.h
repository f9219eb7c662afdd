#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// Holds the one card the panel shows. When the card changes it moves (or, with reduced motion,
// only fades) pictures of the old and the new card across each other, then shows the live card.
// Its height never shrinks on its own while a hold is on: the panel lets it settle after a
// choice, so the window does not jump while cards slide.
class CardArea : public QWidget {
    Q_OBJECT
public:
    explicit CardArea(QWidget* parent = nullptr);

    // Runs `change` (which swaps or refills the live cards) inside a transition: forward slides
    // the new card in from the trailing edge, backward from the leading edge.
    void transition(bool forward, bool reducedMotion, const std::function<void()>& change);
    bool transitioning() const;
    QVariantAnimation& transitionAnimation() const { return *slide_; }
    // The two pictures of the running transition (for tests: the old card, the new card).
    const QPixmap& outgoing() const { return from_; }
    const QPixmap& incoming() const { return to_; }
    bool fadesOnly() const { return fadeOnly_; }
    double transitionProgress() const { return progress_; }

    // The least height of the area; it grows to whatever the area needs and stays there until
    // released.
    double detailHeight() const { return detailHeight_; }
    void resetDetailHeight();
    // Lets the held height settle to the card's own over 0.2 s (ease in and out), or at once.
    void release(bool animated);
    QVariantAnimation& releaseAnimation() const { return *release_; }
    // Records the area's natural height, keeping the larger.
    void noteHeight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* liveCard() const;
    int naturalHeight() const;
    void applyHeight(double height);
    void finish();
    void paintPictures();

    QWidget* overlay_;
    QPixmap from_;
    QPixmap to_;
    bool forward_ = true;
    bool fadeOnly_ = false;
    double progress_ = 1;
    double detailHeight_ = 0;
    QVariantAnimation* slide_;
    QVariantAnimation* release_;
};
