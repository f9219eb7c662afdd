#pragma once

#include "model/ProviderReport.h"
#include "ui/panel/BestTool.h"
#include "ui/panel/CardFrame.h"

#include <optional>

// The one-line card above the rings: which tool to use next and how much of its most used limit
// is left, or an invitation to connect a tool while none has numbers.
class BestToolHeadline : public CardFrame {
    Q_OBJECT
public:
    explicit BestToolHeadline(QWidget* parent = nullptr);

    void setReports(const QList<ProviderReport>& reports);

    const std::optional<BestTool>& best() const { return best_; }
    // The whole line as read: "Use Codex next — 62% left".
    QString text() const;
    QString symbol() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<BestTool> best_;
};
