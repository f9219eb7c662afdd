#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <optional>

class MenuContent;

// The panel: a frameless window that opens next to the tray icon (or where the pointer is, or
// in the screen's corner) and closes as soon as it loses the focus, like a popover. Its size
// follows its content.
class PanelWindow : public QWidget {
    Q_OBJECT
public:
    explicit PanelWindow(QWidget* parent = nullptr);

    // The panel's root view; the panel takes it over and takes its size.
    void setContent(MenuContent* content);
    MenuContent* content() const { return content_; }

    // Shows the panel near `anchor` (a point on screen, such as the tray icon), or in the top
    // right corner of the screen under the pointer when there is none, and gives it the focus.
    void showNear(std::optional<QPoint> anchor);
    bool isShown() const { return isVisible(); }

    // Where a panel of `size` goes inside `available`: centred under an anchor in the upper half
    // of the screen, above one in the lower half; without one, in the top right corner. Always
    // inside `available`.
    static QPoint placement(QSize size, QRect available, std::optional<QPoint> anchor);

signals:
    // The panel closed because the user went elsewhere.
    void dismissed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MenuContent* content_ = nullptr;
    bool wasActive_ = false;
};
