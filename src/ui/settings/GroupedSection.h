#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// One section of a settings form: an optional header, a rounded card holding rows separated by
// thin dividers, and an optional footer under the card.
class GroupedSection : public QWidget {
    Q_OBJECT
public:
    explicit GroupedSection(const QString& header = {}, QWidget* parent = nullptr);

    // A row of `label` on the left and `control` on the right, at least 34 high; returns the row.
    // `label` is the control's name for a screen reader unless it has one.
    QWidget* addRow(const QString& label, QWidget* control);
    // A row holding `content` across the card's width.
    void addRow(QWidget* content);

    // An empty text hides the footer.
    void setFooter(const QString& text);

    QLabel* header() const { return header_; }
    QLabel* footer() const { return footer_; }
    QWidget* card() const { return card_; }

private:
    QLabel* header_;
    QWidget* card_;
    QVBoxLayout* rows_;
    QLabel* footer_;
};
