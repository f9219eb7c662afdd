/*
 * Builds the two application palettes from one short list of colours each. `light` and `dark`
 * differ just in the `Look` they pass to `make`, which spreads its colours over the palette roles,
 * derives the bevel shades from the button colour and dims the disabled texts last.
 */
#include "ui/panel/Palettes.h"

namespace {

// Filled by position in `light` and `dark`, so moving or inserting a colour here means changing
// both lists in the same way.
struct Look {
    QColor window, base, alternate, text, button;
    // Secondary texts (the placeholder role) read at 4.5:1 on the window, base, alternate
    // and button grounds; disabled texts may be fainter.
    QColor secondaryText, disabledText;
    // White text reads on the highlight; links read on the window.
    QColor highlight, link;
};

QPalette make(const Look& look) {
    const QColor& window = look.window;
    const QColor& base = look.base;
    const QColor& text = look.text;
    const QColor& button = look.button;
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, look.alternate);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, look.secondaryText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Highlight, look.highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, look.link);
    // The bevel shades follow the button: `darker(160)` divides its brightness by 1.6, so the
    // light look's 232 becomes about 145.
    palette.setColor(QPalette::Light, button.lighter(130));
    palette.setColor(QPalette::Midlight, button.lighter(115));
    palette.setColor(QPalette::Mid, button.darker(130));
    palette.setColor(QPalette::Dark, button.darker(160));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Must come after the calls above: `setColor` without a group sets every group, the disabled
    // one included, and would overwrite these.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, look.disabledText);
    }
    return palette;
}

}  // namespace

namespace Palettes {

QPalette light() {
    return make({QColor(246, 246, 246), Qt::white, QColor(236, 236, 236), QColor(28, 28, 30),
                 QColor(232, 232, 232), QColor(96, 96, 101), QColor(150, 150, 150),
                 QColor(0, 105, 225), QColor(0, 100, 210)});
}

QPalette dark() {
    // The highlight is the same as in `light`, since `make` puts white text on it in both looks.
    return make({QColor(40, 40, 42), QColor(30, 30, 32), QColor(52, 52, 54), QColor(235, 235, 240),
                 QColor(60, 60, 63), QColor(168, 168, 173), QColor(120, 120, 126),
                 QColor(0, 105, 225), QColor(100, 175, 255)});
}

}  // namespace Palettes
