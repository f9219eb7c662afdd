#pragma once

#include "ui/menubar/ScrollGesture.h"
#include "ui/menubar/StatusLabel.h"
#include "ui/menubar/TrayIconArt.h"

#include <QCache>
#include <QImage>
#include <QList>

#include <functional>
#include <optional>

// What the status item shows: the label's square icon in the sizes trays ask for, and its
// words.
class StatusHostingView {
public:
    explicit StatusHostingView(UsageStore& store) : label_(store) {}

    StatusLabel& label() { return label_; }

    // The width the item takes at the tray's usual height: its square icon.
    int fittingWidth() const { return kHeights[1]; }
    // The icon at every size a tray may pick from.
    QList<QImage> images() const;
    // The images, only when what they show differs from the last ones handed out this way.
    // The pictures of the last few looks are kept, so a blink only draws its first cycle.
    std::optional<QList<QImage>> changedImages();

    // Called for scroll events over the view; left unset by start-up, which handles scrolling
    // for the whole item.
    std::function<void(const ScrollEvent&)> onScroll;

    static constexpr auto& kHeights = TrayIconArt::kSizes;

private:
    QString lookKey() const;

    StatusLabel label_;
    QString lastKey_;
    QCache<QString, QList<QImage>> pictures_{2 * LabelBlink::kSteps};
};
