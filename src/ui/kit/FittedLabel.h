#pragma once

#include <QLabel>

class QTextLayout;

// A plain-text label that never runs past its width. On one line it ends with "…" where the
// room runs short (the whole text then shows as its tooltip); with word wrap on, a word longer
// than the line (a web address in an error) breaks where it must instead of being cut.
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittedLabel(QWidget* parent = nullptr);
    explicit FittedLabel(const QString& text, QWidget* parent = nullptr);

    // Whether the text is cut short with "…" at the label's present width.
    bool elided() const;
    // The text as drawn at the present width.
    QString shownText() const;

    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect textRect() const;
    // Lays the text out in lines `width` wide; returns the height it takes.
    double layOut(QTextLayout& layout, double width) const;
};
