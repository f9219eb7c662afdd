#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// A row of joined segments of which exactly one is chosen. Each segment is a button of its own
// (found by its text), so keyboard, screen readers and tests reach it like any button: readers
// hear a check box with the action "Toggle".
// `activated` comes when the user chooses a segment that wasn't chosen, in whatever way: a click,
// Space, an arrow key, or a reader's "Toggle" (which checks the segment without a click). It
// never comes from `setCurrentIndex`, which changes the choice silently, nor from choosing the
// chosen segment again.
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
    // While `setCurrentIndex` moves the check: that is no user's choice.
    bool showing_ = false;
};
