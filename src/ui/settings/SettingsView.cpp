/*
 * Builds the settings content: a fixed-width sidebar of rows, a divider, and one page widget that
 * takes the remaining width. A click on a row runs choose(), and when the page differs
 * showDetail() marks the rows, has the matching builder make a new page and puts it in the old
 * one's place. page_ is empty until the first choice; shownPage() reads that as Tools, so the
 * first display takes the same path as later ones.
 */
#include "ui/settings/SettingsView.h"

#include "store/UsageStore.h"
#include "ui/kit/KitFont.h"
#include "ui/settings/BrandMark.h"
#include "ui/settings/SettingsColors.h"
#include "ui/settings/SettingsDivider.h"
#include "ui/settings/SettingsPages.h"
#include "ui/settings/SidebarRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Fixed, so at the minimum width of 720 the divider and the page share the other 540.
constexpr int kSidebarWidth = 180;

class Sidebar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(),
                         SettingsColors::withOpacity(SettingsColors::secondary(*this), 0.12));
    }
};

using Builder = QWidget* (*)(const SettingsContext&);

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a page is added. The return after it serves only a value outside the enum.
Builder builder(SettingsView::Page page) {
    switch (page) {
        case SettingsView::Page::tools:
            return &SettingsPages::tools;
        case SettingsView::Page::menuBar:
            return &SettingsPages::menuBar;
        case SettingsView::Page::alerts:
            return &SettingsPages::alerts;
        case SettingsView::Page::general:
            return &SettingsPages::general;
        case SettingsView::Page::appearance:
            return &SettingsPages::appearance;
        case SettingsView::Page::diagnostics:
            return &SettingsPages::diagnostics;
        case SettingsView::Page::about:
            return &SettingsPages::about;
    }
    return &SettingsPages::tools;
}

}  // namespace

// The constructor walks this list, so its order is the order of the rows. A page missing here gets
// no row, and row() then returns null for it.
QList<SettingsView::Page> SettingsView::allPages() {
    return {Page::tools,      Page::menuBar,     Page::alerts, Page::general,
            Page::appearance, Page::diagnostics, Page::about};
}

// Also the tail of the page's object name: menuBar becomes "page:Tray", so rewording a title
// renames that object too.
QString SettingsView::title(Page page) {
    switch (page) {
        case Page::tools:
            return QStringLiteral("Tools");
        case Page::menuBar:
            return QStringLiteral("Tray");
        case Page::alerts:
            return QStringLiteral("Alerts");
        case Page::general:
            return QStringLiteral("General");
        case Page::appearance:
            return QStringLiteral("Appearance");
        case Page::diagnostics:
            return QStringLiteral("Diagnostics");
        case Page::about:
            return QStringLiteral("About");
    }
    return {};
}

QString SettingsView::symbol(Page page) {
    switch (page) {
        case Page::tools:
            return QStringLiteral("square.grid.2x2");
        case Page::menuBar:
            return QStringLiteral("menubar.rectangle");
        case Page::alerts:
            return QStringLiteral("bell.badge");
        case Page::general:
            return QStringLiteral("gearshape");
        case Page::appearance:
            return QStringLiteral("circle.lefthalf.filled");
        case Page::diagnostics:
            return QStringLiteral("stethoscope");
        case Page::about:
            return QStringLiteral("info.circle");
    }
    return {};
}

SettingsView::SettingsView(UsageStore& store, SettingsServices services, QWidget* parent)
    : QWidget(parent), store_(store), services_(std::move(services)) {
    // 720 wide; as tall as the window the screen leaves room for, the pages scrolling beside the
    // sidebar.
    setMinimumWidth(720);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* sidebar = new Sidebar(this);
    sidebar->setFixedWidth(kSidebarWidth);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* mark = new BrandMark(34, sidebar);
    const int m = mark->margin();
    auto* header = new QHBoxLayout;
    // The mark's widget is larger than the mark by its margin: the header's padding takes it in.
    header->setContentsMargins(14 - m, 14 - m, 14, 6 - std::min(m, 6));
    // With a margin of 4, say, the left inset is 10 and this gap 6, while the bottom inset is 2.
    // For a margin above 6 the bottom inset stays at 0 instead of turning negative.
    header->setSpacing(10 - m);
    header->addWidget(mark);
    auto* name = new QLabel(QStringLiteral("Meterwick"), sidebar);
    name->setFont(KitFont::font(13, KitFont::Weight::semibold));
    header->addWidget(name);
    header->addStretch(1);
    column->addLayout(header);

    auto* list = new QVBoxLayout;
    list->setContentsMargins(10, 6, 10, 0);
    list->setSpacing(2);
    for (Page page : allPages()) {
        auto* row = new SidebarRow(title(page), symbol(page), sidebar);
        rows_.insert(page, row);
        // The page is captured by value because the loop variable is gone by the time of a click.
        connect(row, &QAbstractButton::clicked, this, [this, page] { choose(page); });
        list->addWidget(row);
    }
    column->addLayout(list);
    column->addStretch(1);

    layout->addWidget(sidebar);
    layout->addWidget(new SettingsDivider(Qt::Vertical, this, 0.3));
    // Must come last: it marks the rows made above and appends the first page after the sidebar
    // and the divider.
    showDetail();
}

// The comparison has to precede the assignment, since shownPage() reads page_. Choosing Tools
// first fills page_ but builds nothing, as Tools is already shown.
void SettingsView::choose(Page page) {
    const bool same = page == shownPage();
    page_ = page;
    if (!same) {
        showDetail();
    }
}

void SettingsView::showDetail() {
    const Page shown = shownPage();
    // Every row is told, not just the two that change, because setSelected() also drops a focus
    // mark left on a row that stays unselected.
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
        it.value()->setSelected(it.key() == shown);
    }
    QWidget* next = builder(shown)(SettingsContext{store_, services_});
    next->setParent(this);
    next->setObjectName(QStringLiteral("page:") + title(shown));
    // The cast relies on the constructor having installed a QHBoxLayout on this widget.
    auto* box = static_cast<QHBoxLayout*>(layout());
    if (detail_ != nullptr) {
        // The layout hands back the old page's item, which is ours to delete.
        delete box->replaceWidget(detail_, next);
        // Hidden at once because the deletion waits for the event loop; that wait keeps the old
        // page alive for any of its own code still on the stack.
        detail_->hide();
        detail_->deleteLater();
    } else {
        // The stretch gives the page all the spare width. replaceWidget() keeps the slot and its
        // stretch, so later pages need no setting of their own.
        box->addWidget(next, 1);
    }
    detail_ = next;
    detail_->show();
}
