#include "ui/panel/Palettes.h"

namespace {

QPalette make(const QColor& window, const QColor& base, const QColor& alternate, const QColor& text,
              const QColor& button, const QColor& disabledText) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, alternate);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(10, 132, 255));
    palette.setColor(QPalette::Light, button.lighter(130));
    palette.setColor(QPalette::Midlight, button.lighter(115));
    palette.setColor(QPalette::Mid, button.darker(130));
    palette.setColor(QPalette::Dark, button.darker(160));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    return palette;
}

}  // namespace

namespace Palettes {

QPalette light() {
    return make(QColor(246, 246, 246), Qt::white, QColor(236, 236, 236), QColor(28, 28, 30),
                QColor(232, 232, 232), QColor(150, 150, 150));
}

QPalette dark() {
    return make(QColor(40, 40, 42), QColor(30, 30, 32), QColor(52, 52, 54), QColor(235, 235, 240),
                QColor(60, 60, 63), QColor(120, 120, 126));
}

}  // namespace Palettes
