#pragma once

#include <QApplication>
#include <QImage>
#include <QList>
#include <QTest>
#include <QWidget>

#include <functional>

// The widgets the Tab key reaches in `window`, in order, over `presses` presses from the start
// of its chain; `onEach` sees the focus after each press. The window must be shown.
inline QList<QWidget*> tabWalk(QWidget& window, int presses,
                               const std::function<void(QWidget& focus)>& onEach = {}) {
    window.activateWindow();
    [&] {
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }();
    QList<QWidget*> reached;
    for (int i = 0; i < presses; ++i) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from != nullptr ? from : &window, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now != nullptr && onEach) {
            onEach(*now);
        }
        if (now != nullptr && !reached.contains(now)) {
            reached.append(now);
        }
    }
    return reached;
}

// Whether `widget` looks different while it has the keyboard focus: the mark a keyboard user
// follows. Leaves the focus on it.
inline bool showsFocusMark(QWidget& widget) {
    widget.clearFocus();
    const QImage without = widget.grab().toImage();
    widget.setFocus(Qt::TabFocusReason);
    const QImage with = widget.grab().toImage();
    return widget.hasFocus() && with != without;
}
