/*
 * Draws a connection state as a tinted capsule holding a dot and a short text. The kind in state_
 * decides both the text and the colour, and setState() keeps the accessible name, the size and the
 * picture in step with it. sizeHint() and paintEvent() use the same font and spacing constants, so
 * a change to the arrangement must suit both.
 */
#include "ui/settings/StatusPill.h"

#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/settings/SettingsColors.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kDot = 7;
constexpr double kSpacing = 5;
constexpr double kPadX = 8;
constexpr double kPadY = 3;
// How much of the state's colour tints the capsule.
constexpr double kTint = 0.12;

// The one font for measuring and drawing; with two different ones the words could be cut off.
QFont pillFont() {
    return KitFont::font(11, KitFont::Weight::medium);
}

}  // namespace

StatusPill::StatusPill(const ConnectionState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text(state_.kind));
}

void StatusPill::setState(const ConnectionState& state) {
    if (state_ == state) {
        return;
    }
    // Only the kind changes the text and so the width. A change elsewhere in the state repaints
    // without a new layout pass.
    const bool resize = state_.kind != state.kind;
    state_ = state;
    setAccessibleName(text(state_.kind));
    if (resize) {
        updateGeometry();
    }
    update();
}

QString StatusPill::text(ConnectionState::Kind kind) {
    switch (kind) {
        case ConnectionState::Kind::connected:
            return QStringLiteral("Connected");
        case ConnectionState::Kind::problem:
            return QStringLiteral("Needs attention");
        case ConnectionState::Kind::notConnected:
            return QStringLiteral("Not connected");
        case ConnectionState::Kind::comingSoon:
            return QStringLiteral("Coming soon");
        case ConnectionState::Kind::hidden:
            return QStringLiteral("Hidden");
        case ConnectionState::Kind::paused:
            return QStringLiteral("Paused");
    }
    return {};
}

// Matches the default branch of colour(): a kind added later counts as secondary in both until it
// is named there.
bool StatusPill::isSecondary(ConnectionState::Kind kind) {
    return kind != ConnectionState::Kind::connected && kind != ConnectionState::Kind::problem;
}

QColor StatusPill::colour() const {
    switch (state_.kind) {
        case ConnectionState::Kind::connected:
            return KitColors::statusGreen;
        case ConnectionState::Kind::problem:
            return KitColors::statusOrange;
        default:
            return SettingsColors::secondary(*this);
    }
}

// For a text 50 wide and 14 high the width is 8 + 7 + 5 + 50 + 8 = 78 and the height 14 + 2 × 3 =
// 20. Fractions round up, so the text keeps its full room.
QSize StatusPill::sizeHint() const {
    const QFontMetricsF metrics(pillFont());
    const double width =
        kPadX + kDot + kSpacing + metrics.horizontalAdvance(text(state_.kind)) + kPadX;
    const double height = std::max(kDot, metrics.height()) + 2 * kPadY;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = this->colour();
    const QRectF capsule = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(SettingsColors::withOpacity(colour, kTint));
    // A radius of half the height makes the ends full half circles at any font size.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(kPadX, (capsule.height() - kDot) / 2, kDot, kDot));
    painter.setFont(pillFont());
    // The words read on the capsule's tint over the hardest ground of the look, and so on the
    // card under it whatever its shade.
    const QColor ground = KitColors::hardestGround.resolve(*this);
    // Mixes by the same share as the fill above: a channel of 1.0 over a ground of 0.5 gives 0.12
    // + 0.44 = 0.56. The ink is then chosen against this opaque result rather than against the
    // bare state colour.
    const QColor capsuleGround =
        QColor::fromRgbF(float(colour.redF() * kTint + ground.redF() * (1 - kTint)),
                         float(colour.greenF() * kTint + ground.greenF() * (1 - kTint)),
                         float(colour.blueF() * kTint + ground.blueF() * (1 - kTint)));
    painter.setPen(KitColors::readableOn(colour, capsuleGround));
    // Starts at 8 + 7 + 5 = 20 and runs to the capsule's right edge, leaving out the right
    // padding, so small differences in text width don't clip the last letter.
    const QRectF words(kPadX + kDot + kSpacing, 0, capsule.width() - kPadX - kDot - kSpacing,
                       capsule.height());
    painter.drawText(words, Qt::AlignVCenter | Qt::AlignLeft, text(state_.kind));
}
