/*
 * Keeps the tray's icon, label, tooltip and menu in step with the store, and carries out the menu
 * rows the user picks. Store changes ask for a full update and label redraws for the icon alone;
 * both go through scheduleUpdate, which folds requests into one queued call. The row ids given out
 * by menu() are the ones trigger() looks up.
 */
#include "ui/menubar/StatusItem.h"

#include "platform/linux/TrayIcon.h"
#include "store/UsageStore.h"

namespace {

constexpr int kFirstToolRow = 100;

}  // namespace

StatusItem::StatusItem(UsageStore& store, TrayIcon& tray, Actions actions, QObject* parent)
    : QObject(parent), store_(store), tray_(tray), actions_(std::move(actions)), host_(store) {
    connect(&store_, &UsageStore::changed, this, [this] { scheduleUpdate(true); });
    connect(&host_.label(), &StatusLabel::needsDisplay, this, [this] { scheduleUpdate(false); });
    connect(&tray_, &TrayIcon::menuTriggered, this, &StatusItem::trigger);
    // Fills the tray directly, without waiting for the event loop.
    update();
}

void StatusItem::scheduleUpdate(bool everything) {
    // Sticky until update() runs: an icon-only request that follows a full one must not downgrade
    // it.
    everythingPending_ = everythingPending_ || everything;
    if (updatePending_) {
        return;
    }
    updatePending_ = true;
    // Queued, so several signals in one turn of the event loop cost one update; which kind is
    // decided when it runs, not when it was asked for.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (everythingPending_) {
                update();
            } else {
                updateIcon();
            }
        },
        Qt::QueuedConnection);
}

void StatusItem::updateIcon() {
    // Cleared before the tray is touched, so a request arriving meanwhile queues a new call and
    // isn't lost.
    updatePending_ = false;
    // Trays redraw on every new icon; a label that looks the same sends none.
    if (const std::optional<QList<QImage>> images = host_.changedImages()) {
        tray_.setIcon(*images);
    }
}

void StatusItem::update() {
    everythingPending_ = false;
    // Also clears updatePending_, which a full update relies on to let the next request through.
    updateIcon();
    const QString words = host_.label().trayText();
    tray_.setLabel(words, TrayIconArt::guide(words));
    tray_.setToolTip(QStringLiteral("Meterwick"), host_.label().toolTip());
    tray_.setMenu(menu());
}

TrayMenu StatusItem::menu() {
    using Kind = TrayMenuEntry::Kind;
    TrayMenu rows{
        {openRow, Kind::action, QStringLiteral("Open Meterwick")},
        {refreshRow, Kind::action, QStringLiteral("Refresh Now")},
    };
    // Separators take consecutive ids, so each row's id differs from the other separator's.
    int separator = firstSeparator;
    rows.append({separator++, Kind::separator, {}});
    const QList<ProviderReport> tools = store_.focusCandidates();
    if (!tools.isEmpty()) {
        const std::optional<ProviderReport> focused = store_.focusedReport();
        for (const ProviderReport& tool : tools) {
            auto row = toolRows_.constFind(tool.id);
            if (row == toolRows_.constEnd()) {
                // A tool keeps the id it first got, even if it leaves the list and returns, so a
                // click on an older menu still finds the right tool. Entries are not removed, so
                // the size gives the next free number: 100, 101 and so on. Fixed rows and
                // separators must stay outside that range.
                row = toolRows_.insert(tool.id, kFirstToolRow + int(toolRows_.size()));
            }
            rows.append({*row, Kind::checkable, tool.name, focused && focused->id == tool.id});
        }
        rows.append({separator++, Kind::separator, {}});
    }
    rows.append({settingsRow, Kind::action, QStringLiteral("Settings…")});
    rows.append({quitRow, Kind::action, QStringLiteral("Quit Meterwick")});
    return rows;
}

void StatusItem::trigger(int id) {
    auto run = [](const std::function<void()>& action) {
        // An action left unset makes its row do nothing; calling an empty std::function would
        // throw.
        if (action) {
            action();
        }
    };
    switch (id) {
        case openRow:
            run(actions_.openPanel);
            return;
        case refreshRow:
            run(actions_.refresh);
            return;
        case settingsRow:
            run(actions_.showSettings);
            return;
        case quitRow:
            run(actions_.quit);
            return;
        default:
            break;
    }
    // A tool's row focuses it, as a scroll step over the item would.
    for (auto it = toolRows_.constBegin(); it != toolRows_.constEnd(); ++it) {
        // An id that matches no tool, such as a separator's, falls out of the loop without effect.
        if (it.value() == id) {
            store_.setFocusedTool(it.key());
            return;
        }
    }
}
