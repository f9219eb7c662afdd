#pragma once

#include "model/ProviderReport.h"

#include <QList>
#include <QString>

#include <optional>

// The headline's recommendation: of the tools with numbers, the one whose most used limit is the
// least used, and how much of that limit is left.
struct BestTool {
    QString id;
    QString name;
    qint64 left = 0;        // whole percent left, never below 0
    bool critical = false;  // that limit is at 90 % or more
    int contenders = 0;     // tools that took part

    // Absent when no tool has a bar whose share is a number.
    static std::optional<BestTool> choose(const QList<ProviderReport>& reports);

    // The headline's words around the tool's name, which is drawn on its own in bold:
    // "Use " + name + " next — 62% left", or name + " has 62% left" when only one tool takes part.
    QString before() const;
    QString after() const;
};
