/*
 * Builds the tray settings form once, in the constructor, and afterwards refreshes only what
 * depends on the store. The controls write their choice straight to the store or its settings; the
 * store's `changed` signal then runs sync, which updates the style previews, the alert note and
 * the tools footer from what is stored. The tool tiles listen to the same signal on their own, so
 * sync leaves them alone. The static helpers work out the preview items and the alert text from
 * their arguments.
 */
#include "ui/settings/MenuBarPage.h"

#include "platform/Defaults.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/Symbols.h"
#include "ui/menubar/MenuBarRings.h"
#include "ui/settings/GroupedForm.h"
#include "ui/settings/MenuBarToolTile.h"
#include "ui/settings/SegmentedPicker.h"
#include "ui/settings/SettingsColors.h"
#include "ui/settings/SettingsPages.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/StyleCard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The page keeps a reference to the store, so the store has to outlive it. It is made without a
// parent, so the caller takes it over.
QWidget* SettingsPages::menuBar(const SettingsContext& context) {
    return new MenuBarPage(context.store);
}

namespace {

const QString kCriticalKey = QStringLiteral("alertCriticalLevel");

// A line of secondary text after a symbol.
QWidget* note(const QString& symbol, QLabel* text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(8);
    auto* mark = new QLabel(row);
    const QColor ink = SettingsColors::secondary(*parent);
    mark->setPixmap(QPixmap::fromImage(Symbols::image(symbol, 32, ink, 2)));
    mark->setFixedSize(16, 16);
    line->addWidget(mark, 0, Qt::AlignTop);
    // The labels passed in are made without a parent, and the row takes ownership here. The caller
    // may keep its pointer, as the page does with critical_, whose text sync replaces later.
    text->setParent(row);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(text, 1);
    return row;
}

}  // namespace

// The ids have the form previewItems produces: the bare tool id for the session value, and the id
// with "#week" added for the weekly one.
MenuBarPage::Items MenuBarPage::sampleItems() {
    return {{QStringLiteral("claude"), 64},
            {QStringLiteral("claude#week"), 40},
            {QStringLiteral("codex"), 12}};
}

MenuBarPage::Items MenuBarPage::previewItems(const UsageStore& store) {
    Items items;
    for (const ProviderReport& report : store.visibleReports()) {
        const QList<LimitBar>& bars = report.limits;
        if (bars.isEmpty()) {
            continue;
        }
        if (const std::optional<double> session = UsageStore::percent(bars, ToolMetric::session)) {
            items.append({report.id, *session});
        }
        // With a single bar the weekly value isn't even looked up. A tool "codex" with two bars,
        // its session at 30 and its week at 55, gives two items: "codex" with 30 and "codex#week"
        // with 55.
        if (bars.size() >= 2) {
            if (const std::optional<double> week = UsageStore::percent(bars, ToolMetric::week)) {
                items.append({report.id + QStringLiteral("#week"), *week});
            }
        }
    }
    return items.isEmpty() ? sampleItems() : items;
}

int MenuBarPage::criticalLevelShown(double level) {
    // The finite test is needed because not-a-number passes both comparisons and has no int value.
    // 82.7 gives 82 and 100 stays 100, while 100.5 and -0.5 both give 90.
    if (!std::isfinite(level) || level < 0 || level > 100) {
        return 90;
    }
    return int(std::trunc(level));
}

QString MenuBarPage::criticalNote(double level) {
    return QStringLiteral("At ") + QString::number(criticalLevelShown(level)) +
           QStringLiteral(
               "% or more the tray ring turns red and blinks so you notice before you "
               "hit the limit.");
}

MenuBarPage::MenuBarPage(UsageStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* form = new GroupedForm(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    // Appearance: the style grid, two columns.
    GroupedSection* appearance = form->addSection(QStringLiteral("Appearance"));
    auto* grid = new QWidget;
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 4 + 8, 0, 4 + 8);
    cells->setSpacing(10);
    const QList<MenuBarStyle> styles = SettingsEnums::allMenuBarStyles();
    for (int i = 0; i < styles.size(); ++i) {
        auto* card = new StyleCard(styles[i], grid);
        // A copy for each card: the lambda runs long after the loop has ended and has to carry its
        // own style.
        const MenuBarStyle style = styles[i];
        // Stored again even when already chosen.
        connect(card, &QAbstractButton::clicked, this,
                [this, style] { store_.setMenuBarStyle(style); });
        // Fills the grid row by row: i = 3 lands in row 1, column 1.
        cells->addWidget(card, i / 2, i % 2);
        styles_.append(card);
    }
    appearance->addRow(grid);

    // The available tools in the user's order, two to a row.
    tools_ = form->addSection(QStringLiteral("Tools in the tray"));
    auto* toolGrid = new QWidget;
    auto* toolCells = new QGridLayout(toolGrid);
    toolCells->setContentsMargins(0, 4 + 8, 0, 4 + 8);
    toolCells->setSpacing(12);
    toolCells->setColumnStretch(0, 1);
    toolCells->setColumnStretch(1, 1);
    QList<ToolInfo> tools = ToolInfo::all();
    // Stable, so tools that the store doesn't rank against each other keep the order of
    // ToolInfo::all().
    std::stable_sort(tools.begin(), tools.end(), [&store](const ToolInfo& a, const ToolInfo& b) {
        return store.comesBefore(a.id, b.id);
    });
    // Counts the tiles placed, not the tools looped over, so a skipped tool leaves no hole: with
    // the second of three unavailable, the third lands in row 0, column 1.
    int index = 0;
    for (const ToolInfo& tool : tools) {
        if (!tool.available) {
            continue;
        }
        auto* tile = new MenuBarToolTile(tool, store_, toolGrid);
        toolCells->addWidget(tile, index / 2, index % 2);
        tiles_.append(tile);
        ++index;
    }
    tools_->addRow(toolGrid);

    // Display.
    GroupedSection* display = form->addSection(QStringLiteral("Display"));
    numbersShow_ = new SegmentedPicker({QStringLiteral("% used"), QStringLiteral("% left")});
    numbersShow_->setAccessibleName(QStringLiteral("Numbers show"));
    numbersShow_->setFixedWidth(180);
    ViewBinding::bind(numbersShow_, ViewBinding::dashShowLeftStorage(store_.environment()),
                      [this](bool) {
                          // The panel and the label read the choice when they draw; the widgets
                          // follow at once rather than at their usual spacing.
                          emit store_.changed();
                          store_.setForceWidgetReload(true);
                          store_.reloadWidgetsIfNeeded();
                      });
    display->addRow(QStringLiteral("Numbers show"), numbersShow_);
    credits_ = new SettingsSwitch;
    credits_->setAccessibleName(QStringLiteral("Claude usage credits"));
    // Unlike the picker above, which announces a change of display, this switch has the store
    // refresh.
    ViewBinding::bind(
        credits_,
        BoolSetting(store_.environment().defaults, QStringLiteral("showClaudeCredits"), true),
        [this](bool) { store_.refresh(); });
    display->addRow(QStringLiteral("Claude usage credits"), credits_);
    auto* creditsNote =
        new QLabel(QStringLiteral("Shows Claude's extra usage and credits in the panel."));
    creditsNote->setWordWrap(true);
    creditsNote->setForegroundRole(QPalette::PlaceholderText);
    creditsNote->setContentsMargins(0, 6, 0, 6);
    display->addRow(creditsNote);

    // Alerts.
    GroupedSection* alerts = form->addSection(QStringLiteral("Alerts"));
    alerts->addRow(
        note(QStringLiteral("paintpalette"),
             new QLabel(QStringLiteral("Panel rings turn orange at 70% and red at 90%.")), this));
    // Left empty here; sync fills it in, because its number comes from the settings.
    critical_ = new QLabel;
    critical_->setObjectName(QStringLiteral("criticalNote"));
    alerts->addRow(note(QStringLiteral("exclamationmark.circle"), critical_, this));

    // sync uses tools_ and critical_ and walks styles_, so the connection and the first call come
    // after all sections are built.
    connect(&store_, &UsageStore::changed, this, &MenuBarPage::sync);
    sync();
}

StyleCard* MenuBarPage::styleCard(MenuBarStyle style) const {
    for (StyleCard* card : styles_) {
        if (card->style() == style) {
            return card;
        }
    }
    return nullptr;
}

// Looks the tile up by its object name, "tile:" and the tool's id. An unknown or unavailable tool
// has no tile, and the result is null.
MenuBarToolTile* MenuBarPage::tile(const QString& toolId) const {
    return findChild<MenuBarToolTile*>(QStringLiteral("tile:") + toolId);
}

QStringList MenuBarPage::tileOrder() const {
    QStringList ids;
    for (MenuBarToolTile* tile : tiles_) {
        // Drops the five characters of "tile:", so "tile:codex" gives "codex". tiles_ was filled
        // in grid order, so the ids read row by row.
        ids.append(tile->objectName().mid(5));
    }
    return ids;
}

QLabel* MenuBarPage::toolsFooter() const {
    return tools_->footer();
}

void MenuBarPage::sync() {
    // Worked out once and handed to all cards, so the previews show the same numbers and differ by
    // style and selection.
    const Items items = previewItems(store_);
    const Environment& env = store_.environment();
    const LabelLook look = LabelLook::fromSettings(env.defaults, env.groupDefaults);
    for (StyleCard* card : styles_) {
        card->setPreview(items, card->style() == store_.menuBarStyle(), look);
    }
    // Two fallbacks meet here: a missing number becomes 90 through value_or, and a stored one
    // outside 0 to 100 becomes 90 in criticalLevelShown.
    critical_->setText(criticalNote(env.defaults.number(kCriticalKey).value_or(90)));
    // The text follows the style because the tiles do: under oneTool they hide their pickers, so
    // there is no number to choose and the footer explains scrolling instead.
    tools_->setFooter(store_.menuBarStyle() == MenuBarStyle::oneTool
                          ? QStringLiteral("Ticked tools are in the scroll list — scroll over the "
                                           "tray icon to switch between them. Each shows its "
                                           "session and weekly rings.")
                          : QStringLiteral("Click a tool to show or hide it. Pick which number it "
                                           "shows."));
}
