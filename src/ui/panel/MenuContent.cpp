#include "ui/panel/MenuContent.h"

#include "model/LimitBar.h"
#include "model/ProviderReport.h"
#include "store/UsageStore.h"
#include "ui/panel/LimitBarView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

QLabel* bold(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

MenuContent::MenuContent(UsageStore& store, std::function<void()> quit, QWidget* parent)
    : QWidget(parent), store_(store), quit_(std::move(quit)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);

    layout->addWidget(bold(QStringLiteral("Meterwick"), this));

    cards_ = new QVBoxLayout;
    cards_->setSpacing(12);
    layout->addLayout(cards_);

    auto* footer = new QHBoxLayout;
    refreshButton_ = new QPushButton(QStringLiteral("Refresh"), this);
    auto* quitButton = new QPushButton(QStringLiteral("Quit"), this);
    footer->addWidget(refreshButton_);
    footer->addStretch();
    footer->addWidget(quitButton);
    layout->addLayout(footer);

    connect(refreshButton_, &QPushButton::clicked, this, [this] { store_.refresh(); });
    connect(quitButton, &QPushButton::clicked, this, [this] {
        if (quit_) {
            quit_();
        }
    });
    connect(&store_, &UsageStore::changed, this, &MenuContent::scheduleRebuild);
    setFixedWidth(320);
    rebuild();
}

void MenuContent::scheduleRebuild() {
    // A refresh changes many fields in one go: draw once, after the last.
    if (rebuildPending_) {
        return;
    }
    rebuildPending_ = true;
    QMetaObject::invokeMethod(this, &MenuContent::rebuild, Qt::QueuedConnection);
}

void MenuContent::rebuild() {
    rebuildPending_ = false;
    while (QLayoutItem* item = cards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    shownTools_.clear();
    const QList<ProviderReport> reports = store_.panelReports();
    for (const ProviderReport& report : reports) {
        cards_->addWidget(makeCard(report));
        shownTools_.append(report.id);
    }
    if (reports.isEmpty()) {
        cards_->addWidget(caption(QStringLiteral("No usage numbers yet"), this));
    }
    refreshButton_->setEnabled(!store_.checking());
    adjustSize();
}

QWidget* MenuContent::makeCard(const ProviderReport& report) {
    auto* card = new QWidget(this);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(bold(report.name, card));

    if (store_.pausedTools().contains(report.id)) {
        layout->addWidget(caption(QStringLiteral("Paused"), card));
    }
    for (const LimitBar& bar : report.limits) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(bar.label, card));
        line->addStretch();
        line->addWidget(new QLabel(LimitBar::percentText(bar.percent, store_.showsLeft()), card));
        layout->addLayout(line);
        layout->addWidget(new LimitBarView(bar.percent, card));
        if (bar.resetsAt) {
            const QString reset = store_.resetText(*bar.resetsAt);
            if (!reset.isEmpty()) {
                layout->addWidget(caption(reset, card));
            }
        }
    }
    if (report.limitsError) {
        layout->addWidget(caption(*report.limitsError, card));
    }
    return card;
}
