#pragma once

#include "ui/settings/SettingsServices.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <optional>

class SidebarRow;
class UsageStore;

// The settings window's content: the sidebar of the seven pages on the left and the chosen page
// on the right. Before the user chooses, the Tools page counts as chosen. Choosing a page builds
// it anew, so what the page left behind kept in view (an open card, say) starts afresh.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    enum class Page { tools, menuBar, alerts, general, appearance, diagnostics, about };

    static QList<Page> allPages();
    static QString title(Page page);
    static QString symbol(Page page);

    SettingsView(UsageStore& store, SettingsServices services, QWidget* parent = nullptr);

    // The page the user chose, or nothing before any choice.
    std::optional<Page> page() const { return page_; }
    // The page shown: the chosen one, Tools before any choice.
    Page shownPage() const { return page_.value_or(Page::tools); }
    QWidget* detail() const { return detail_; }
    SidebarRow* row(Page page) const { return rows_.value(page); }

    void choose(Page page);

private:
    void showDetail();

    UsageStore& store_;
    SettingsServices services_;
    std::optional<Page> page_;
    QMap<Page, SidebarRow*> rows_;
    QWidget* detail_ = nullptr;
};
