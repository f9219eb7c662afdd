#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// A row of joined segments of which exactly one is chosen. Each segment is a button of its own
// (found by its text), so keyboard, screen readers and tests reach it like any button.
// `activated` comes only from the user; `setCurrentIndex` changes the choice silently.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedPicker(const QStringList& labels, QWidget* parent = nullptr);

    int count() const;
    int currentIndex() const;
    // -1 chooses none.
    void setCurrentIndex(int index);
    QAbstractButton* segment(int index) const;

signals:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QButtonGroup* group_;
};
