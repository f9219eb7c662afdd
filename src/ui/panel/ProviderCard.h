#pragma once

#include "model/ProviderReport.h"
#include "ui/panel/CardFrame.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

class Badge;
class CaptionLine;
class LimitBarRow;
class PanelLabel;
class QVariantAnimation;
class QVBoxLayout;
class SymbolButton;
class ToolGlyph;

// The card of one tool: icon, name, plan and via badges and the open button; a caption when the
// numbers are old; one row per limit; the last error; the token totals. Built once and filled
// again for every report it shows.
class ProviderCard : public CardFrame {
    Q_OBJECT
public:
    struct Values {
        ProviderReport report;
        std::optional<QString> via;
        std::optional<QString> plan;
        std::optional<QDateTime> updatedAt;
        bool stale = false;
        bool refreshing = false;
        bool showsLeft = false;
        QDateTime now;
    };
    // `resetText` words a bar's reset from now (the store's countdown); `onOpen` opens the tool.
    ProviderCard(std::function<QString(const QDateTime&)> resetText,
                 std::function<void(const QString&)> onOpen, QWidget* parent = nullptr);

    void setValues(const Values& values);
    // Rewords the countdowns and the age of the numbers for `now` (the panel's 30-s tick).
    void tick(const QDateTime& now);
    // Fades the bar rows to half while the numbers are stale, in 0.4 s, or at once.
    void setAnimated(bool animated) { animated_ = animated; }

    const Values& values() const { return values_; }
    QList<LimitBarRow*> rows() const;
    CaptionLine& staleCaption() const { return *staleCaption_; }
    CaptionLine& errorLine() const { return *errorLine_; }
    CaptionLine& countingLine() const { return *counting_; }
    PanelLabel& nameLabel() const { return *name_; }
    SymbolButton& openButton() const { return *open_; }
    double rowsOpacity() const { return rowsOpacity_; }

private:
    void fillRows();
    void fillCaptions();

    std::function<QString(const QDateTime&)> resetText_;
    std::function<void(const QString&)> onOpen_;
    Values values_;
    bool animated_ = true;

    ToolGlyph* icon_;
    PanelLabel* name_;
    Badge* plan_;
    SymbolButton* open_;
    Badge* via_;
    CaptionLine* staleCaption_;
    QWidget* rowsBox_;
    QVBoxLayout* rowsLayout_;
    QList<LimitBarRow*> rows_;
    CaptionLine* errorLine_;
    CaptionLine* counting_;
    QWidget* tokens_;
    PanelLabel* today_;
    PanelLabel* week_;
    double rowsOpacity_ = 1;
    QVariantAnimation* fade_;
};
