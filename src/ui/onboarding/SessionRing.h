#pragma once

#include <QWidget>

#include <optional>

class QVariantAnimation;

// The welcome row's session ring: the percent ring with the whole percent over it, 40 × 40. It
// grows in from almost nothing when a value arrives and shrinks away when the value goes.
class SessionRing : public QWidget {
    Q_OBJECT
public:
    explicit SessionRing(QWidget* parent = nullptr);

    // A value that is not finite shows an empty ring and "–%".
    void setPercent(double percent);
    void clear();

    std::optional<double> percent() const { return percent_; }
    QString text() const;
    // 0 (gone) … 1 (fully shown); follows the spring.
    double appearance() const { return appearance_; }

    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(double target);

    std::optional<double> percent_;
    double shownPercent_ = 0;  // kept while the ring shrinks away
    double appearance_ = 0;
    QVariantAnimation* animation_ = nullptr;
};
