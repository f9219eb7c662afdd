#include "ui/panel/BestTool.h"

#include "model/LimitBar.h"
#include "ui/panel/PanelChoice.h"

#include <algorithm>

std::optional<BestTool> BestTool::choose(const QList<ProviderReport>& reports) {
    struct Contender {
        const ProviderReport* report;
        double highest;
    };
    QList<Contender> contenders;
    for (const ProviderReport& report : reports) {
        // A share that is not a number has no place in an ordering: such bars take no part.
        if (const std::optional<double> highest = PanelChoice::highestPercent(report.limits)) {
            contenders.append({&report, *highest});
        }
    }
    if (contenders.isEmpty()) {
        return std::nullopt;
    }
    std::stable_sort(contenders.begin(), contenders.end(),
                     [](const Contender& a, const Contender& b) { return a.highest < b.highest; });
    const Contender& first = contenders.first();
    BestTool best;
    best.id = first.report->id;
    best.name = first.report->name;
    // Over 100 % used reads as nothing left, not as a negative amount.
    best.left = std::max<qint64>(0, LimitBar::wholePercent(100.0 - first.highest).value_or(0));
    best.critical = first.highest >= 90;
    best.contenders = static_cast<int>(contenders.size());
    return best;
}

QString BestTool::before() const {
    return contenders >= 2 ? QStringLiteral("Use ") : QString();
}

QString BestTool::after() const {
    const QString amount = QString::number(left) + QStringLiteral("% left");
    return contenders >= 2 ? QStringLiteral(" next — ") + amount : QStringLiteral(" has ") + amount;
}
