#pragma once

#include <QDateTime>
#include <QWidget>

#include <optional>

class PanelLabel;
class SymbolButton;
class SymbolView;

// The panel's bottom row: how fresh the numbers are, whether the last cloud copy worked (the
// whole status in the tooltip) and the quit button.
class PanelFooter : public QWidget {
    Q_OBJECT
public:
    explicit PanelFooter(QWidget* parent = nullptr);

    void setState(bool checking, const std::optional<QDateTime>& lastUpdated,
                  const std::optional<QString>& syncStatus);

    PanelLabel& freshness() const { return *freshness_; }
    PanelLabel& syncWord() const { return *syncWord_; }
    SymbolView& syncSymbol() const { return *syncSymbol_; }
    SymbolButton& quitButton() const { return *quit_; }

signals:
    void quitClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PanelLabel* freshness_;
    PanelLabel* separator_;
    SymbolView* syncSymbol_;
    PanelLabel* syncWord_;
    SymbolButton* quit_;
};
