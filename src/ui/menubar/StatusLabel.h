#pragma once

#include <QImage>
#include <QObject>
#include <QString>

class UsageStore;

// The status item's label: the percentages the store chooses for the menu bar, or "AI" while it
// has none. It observes the store and says when it must be drawn again. Trays are light on some
// desktops and dark on others, whatever the colour scheme says, so the text is light with a dark
// outline that reads on both.
class StatusLabel : public QObject {
    Q_OBJECT
public:
    explicit StatusLabel(UsageStore& store, QObject* parent = nullptr);

    // What the label reads.
    QString text() const;

    // The width the label needs at `height` pixels; never narrower than a square.
    int fittingWidth(int height) const;
    // The label drawn at `height` pixels and its fitting width, on a transparent background.
    QImage render(int height) const;

signals:
    void needsDisplay();

private:
    UsageStore& store_;
};
