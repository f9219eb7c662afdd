/*
 * Builds the page of tool cards and keeps them sorted into two columns, connected and not
 * connected. The constructor makes one card per catalogue tool, once; after that the cards are
 * only moved, never made again. Each change of the store runs regroup, which asks toolList for the
 * wanted split, shifts the cards that are out of place and then sets the Tab order to match. The
 * cards must exist before the first regroup, because it looks every tool up in `cards_` and calls
 * the card it finds.
 */
#include "ui/settings/ToolsPage.h"

#include "store/UsageStore.h"
#include "ui/kit/ClearScroll.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/TabChain.h"
#include "ui/settings/SettingsPages.h"
#include "ui/settings/ToolCard.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

QWidget* SettingsPages::tools(const SettingsContext& context) {
    // The page is made without a parent, so the caller has to place it under one or delete it.
    return new ToolsPage(context.store, context.services);
}

ToolsPage::Groups ToolsPage::toolList(const UsageStore& store,
                                      const std::function<bool(const QString&)>& resuming) {
    QList<ToolInfo> tools = ToolInfo::all();
    // The sort is stable, so tools that the store ranks neither way keep their catalogue order and
    // do not swap places between two calls.
    std::stable_sort(tools.begin(), tools.end(), [&store](const ToolInfo& a, const ToolInfo& b) {
        return store.comesBefore(a.id, b.id);
    });
    Groups groups;
    for (const ToolInfo& tool : tools) {
        const std::optional<ProviderReport> report = store.report(tool.id);
        const bool hasBars = report && !report->limits.isEmpty();
        // `resuming` may be left out: an empty std::function tests false and is not called.
        if (hasBars || store.pausedTools().contains(tool.id) || (resuming && resuming(tool.id))) {
            groups.connected.append(tool);
        } else {
            groups.notConnected.append(tool);
        }
    }
    return groups;
}

ToolsPage::ToolsPage(UsageStore& store, const SettingsServices& services, QWidget* parent)
    : QWidget(parent), store_(store) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(18);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Tools"), content);
    title->setFont(KitFont::font(26, KitFont::Weight::bold));
    header->addWidget(title);
    auto* intro =
        new QLabel(QStringLiteral("Installed tools are found automatically. Others connect "
                                  "with a website login — your login stays on this "
                                  "computer."),
                   content);
    intro->setWordWrap(true);
    intro->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(intro);
    column->addLayout(header);

    connected_ = new QVBoxLayout;
    connected_->setSpacing(10);
    column->addLayout(connected_);

    heading_ = new QLabel(QStringLiteral("NOT CONNECTED"), content);
    heading_->setObjectName(QStringLiteral("notConnectedHeading"));
    // Gives screen readers the heading in ordinary case instead of the capitals shown.
    heading_->setAccessibleName(QStringLiteral("Not connected"));
    heading_->setFont(KitFont::font(11, KitFont::Weight::semibold));
    heading_->setForegroundRole(QPalette::PlaceholderText);
    heading_->setContentsMargins(2, 6, 0, 0);
    column->addWidget(heading_);
    notConnected_ = new QVBoxLayout;
    notConnected_->setSpacing(10);
    column->addLayout(notConnected_);
    column->addStretch(1);

    // The cards get `content` as parent but no place in a column yet; the regroup call at the end
    // of the constructor puts them there.
    for (const ToolInfo& tool : ToolInfo::all()) {
        cards_.insert(tool.id, new ToolCard(tool, store_, services, content));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ClearScroll::column(content, this));

    connect(&store_, &UsageStore::changed, this, &ToolsPage::regroup);
    regroup();
}

// Works on the layouts as they stand, so a card already in its place is not touched. Both groups
// together hold every tool exactly once, which is why placing them one after the other also clears
// each column of the cards that left it.
void ToolsPage::regroup() {
    // A tool resumed on its card stays where it was, under the focus, until its read has ended.
    const Groups groups = toolList(
        store_, [this](const QString& toolId) { return cards_.value(toolId)->resuming(); });
    auto place = [this](QVBoxLayout* into, const QList<ToolInfo>& tools) {
        for (int i = 0; i < tools.size(); ++i) {
            ToolCard* card = cards_.value(tools[i].id);
            // indexOf gives -1 for a card in the other column, so that one moves too. Going
            // upwards, slots 0 to i are right after step i. Example: a column A, B, C that should
            // read C, A, B finds C at 2, puts it at 0, and then A and B already stand at 1 and 2.
            if (into->indexOf(card) != i) {
                // The card may be in either column or, on the first run, in none; removeWidget
                // does nothing where it is not found.
                connected_->removeWidget(card);
                notConnected_->removeWidget(card);
                into->insertWidget(i, card);
            }
        }
    };
    place(connected_, groups.connected);
    place(notConnected_, groups.notConnected);
    heading_->setVisible(!groups.notConnected.isEmpty());
    // Tab goes through the cards as they are shown, not as they were made.
    QList<QWidget*> shown;
    for (const QList<ToolInfo>& group : {groups.connected, groups.notConnected}) {
        for (const ToolInfo& tool : group) {
            shown.append(cards_.value(tool.id));
        }
    }
    // Moving a widget in a layout leaves Qt's focus chain as it was, so the order has to be set
    // again after each regroup.
    TabChain::order(shown);
}

namespace {

// Reads the ids from the layout itself, not from a fresh toolList, so the answer is what the page
// really shows. Items that are not cards are skipped.
QStringList idsIn(const QVBoxLayout* column) {
    QStringList ids;
    for (int i = 0; i < column->count(); ++i) {
        if (auto* card = qobject_cast<ToolCard*>(column->itemAt(i)->widget())) {
            ids.append(card->tool().id);
        }
    }
    return ids;
}

}  // namespace

QStringList ToolsPage::shownConnected() const {
    return idsIn(connected_);
}

QStringList ToolsPage::shownNotConnected() const {
    return idsIn(notConnected_);
}
