#pragma once

#include <QList>
#include <QString>

#include <optional>

// The fixed description of the five supported tools.
struct ToolInfo {
    struct Color {
        double red = 0, green = 0, blue = 0, alpha = 1;  // sRGB
    };

    QString id;
    QString name;
    QString maker;
    Color color;
    QString symbol;  // icon used where no downloaded icon is at hand
    bool available = true;

    static const QList<ToolInfo>& all();
    static std::optional<ToolInfo> find(const QString& id);
};

// The tool ids, in catalogue order.
namespace ToolIds {
inline const QString claude = QStringLiteral("claude");
inline const QString codex = QStringLiteral("codex");
inline const QString gemini = QStringLiteral("gemini");
inline const QString grok = QStringLiteral("grok");
inline const QString cursor = QStringLiteral("cursor");
QStringList all();
}  // namespace ToolIds
