#pragma once

#include "ui/menubar/ScrollGesture.h"
#include "ui/menubar/StatusLabel.h"

#include <QImage>
#include <QList>

#include <functional>

// What the status item shows: the label drawn in the sizes trays ask for.
class StatusHostingView {
public:
    explicit StatusHostingView(UsageStore& store) : label_(store) {}

    StatusLabel& label() { return label_; }

    // The width the label needs at the tray's usual height.
    int fittingWidth() const { return label_.fittingWidth(kHeights[1]); }
    // The label at every size a tray may pick from.
    QList<QImage> images() const;

    // Called for scroll events over the view; left unset by start-up, which handles scrolling
    // for the whole item.
    std::function<void(const ScrollEvent&)> onScroll;

    static constexpr int kHeights[] = {16, 22, 24, 32, 48, 64};

private:
    StatusLabel label_;
};
