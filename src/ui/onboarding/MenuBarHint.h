#pragma once

#include "store/UsageStore.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class QLabel;

// The closing step's picture of where the numbers live: a dark strip like the right end of a
// top bar with the user's own rings (or a sample while there are none), a signal symbol and the
// clock, and below it a bouncing arrow with a line of explanation.
class MenuBarHint : public QWidget {
    Q_OBJECT
public:
    static inline const QString kPointerText = QStringLiteral(
        "Your usage lives here — in your panel's tray, beside the clock. Click the rings for "
        "details.");

    explicit MenuBarHint(UsageStore& store, QWidget* parent = nullptr);

    // The store's items, or claude 64 and codex 22 while it has none.
    static QList<UsageStore::MenuItem> items(const UsageStore& store);
    // Abbreviated weekday, hour and minute in the user's locale.
    static QString clockText(const QDateTime& time);

    bool bouncing() const { return bounce_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startBounce();

    bool bounce_ = false;
    QWidget* arrow_ = nullptr;
    double arrowOffset_ = 2;
};
