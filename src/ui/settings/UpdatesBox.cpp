/*
 * Builds the column of update controls once, in the constructor; from then on only their text,
 * visibility and enabled state change. Clicks go straight to the updater, and no click handler
 * touches a widget. What the updater then holds comes back through its changed signal to
 * refresh(), which reads everything afresh, so the controls follow the updater whether or not a
 * click here caused the change.
 */
#include "ui/settings/UpdatesBox.h"

#include "services/Updater.h"
#include "ui/kit/KitStyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A few small four-pointed stars: the mark of something new.
QPixmap sparkles(int side, const QColor& color, qreal ratio) {
    // The size is in device pixels, while the ratio lets the painter work in logical ones: side 16
    // at ratio 2 allocates 32 by 32 pixels, yet drawing still spans 0 to 16. The fill is needed
    // because a new pixmap starts with undefined contents.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Four curves run from tip to tip, each pulled inward by a control point near the centre. For
    // side 16 the large star has radius 6.08 and a waist of about 1.7; a larger factor would make
    // the star fatter.
    const auto star = [&](QPointF centre, qreal radius) {
        const qreal waist = radius * 0.28;
        QPainterPath path;
        path.moveTo(centre + QPointF(0, -radius));
        path.quadTo(centre + QPointF(waist, -waist), centre + QPointF(radius, 0));
        path.quadTo(centre + QPointF(waist, waist), centre + QPointF(0, radius));
        path.quadTo(centre + QPointF(-waist, waist), centre + QPointF(-radius, 0));
        path.quadTo(centre + QPointF(-waist, -waist), centre + QPointF(0, -radius));
        painter.drawPath(path);
    };
    // Centre plus or minus radius must stay within 0 to 1 of the side, or a tip is cut off: the
    // large star spans 0.02 to 0.78 across and 0.20 to 0.96 down.
    star(QPointF(side * 0.40, side * 0.58), side * 0.38);
    star(QPointF(side * 0.80, side * 0.22), side * 0.18);
    star(QPointF(side * 0.82, side * 0.80), side * 0.13);
    return pixmap;
}

QPushButton* largeButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setMinimumHeight(30);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

}  // namespace

// The updater is held by reference and used by every later click and refresh, so it must outlive
// this widget.
UpdatesBox::UpdatesBox(Updater& updater, QWidget* parent) : QWidget(parent), updater_(updater) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // One container holds the headline and its button, so refresh() shows or hides both with a
    // single call.
    found_ = new QWidget(this);
    auto* foundColumn = new QVBoxLayout(found_);
    foundColumn->setContentsMargins(0, 0, 0, 4);
    foundColumn->setSpacing(6);
    auto* headline = new QHBoxLayout;
    headline->setSpacing(5);
    auto* stars = new QLabel(found_);
    stars->setPixmap(sparkles(16, palette().color(QPalette::Highlight), devicePixelRatioF()));
    foundLabel_ = new QLabel(found_);
    foundLabel_->setObjectName(QStringLiteral("updateVersion"));
    foundLabel_->setTextFormat(Qt::PlainText);  // the version comes from the feed
    QFont headlineFont = foundLabel_->font();
    headlineFont.setBold(true);
    foundLabel_->setFont(headlineFont);
    headline->addStretch();
    headline->addWidget(stars);
    headline->addWidget(foundLabel_);
    headline->addStretch();
    foundColumn->addLayout(headline);
    updateNow_ = largeButton(QStringLiteral("Update Now"), found_);
    updateNow_->setObjectName(QStringLiteral("updateNow"));
    // The prominent look: the accent colour behind white text.
    updateNow_->setProperty("prominent", true);
    KitStyle::setPadding(updateNow_, 16, 4);
    QFont strong = updateNow_->font();
    strong.setWeight(QFont::DemiBold);
    updateNow_->setFont(strong);
    foundColumn->addWidget(updateNow_, 0, Qt::AlignHCenter);
    column->addWidget(found_, 0, Qt::AlignHCenter);

    check_ = largeButton(QStringLiteral("Check for Updates…"), this);
    check_->setObjectName(QStringLiteral("checkForUpdates"));
    check_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    column->addWidget(check_, 0, Qt::AlignHCenter);

    autoCheck_ = new QCheckBox(QStringLiteral("Check for updates automatically"), this);
    autoCheck_->setObjectName(QStringLiteral("autoCheck"));
    column->addWidget(autoCheck_, 0, Qt::AlignHCenter);

    note_ = new QLabel(
        QStringLiteral("Update checks are off: this build has no signed update feed."), this);
    note_->setObjectName(QStringLiteral("updatesNote"));
    QFont caption = note_->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    note_->setFont(caption);
    note_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(note_, 0, Qt::AlignHCenter);

    connect(updateNow_, &QPushButton::clicked, this, [this] { updater_.installOrCheck(); });
    connect(check_, &QPushButton::clicked, this, [this] { updater_.checkForUpdates(); });
    // toggled also fires when code changes the box, not just the user, which is why refresh()
    // blocks signals before it sets the state.
    connect(autoCheck_, &QCheckBox::toggled, this, [this](bool on) { updater_.setAutoCheck(on); });
    connect(&updater_, &Updater::changed, this, &UpdatesBox::refresh);
    refresh();
}

void UpdatesBox::refresh() {
    const QString version = updater_.availableVersion();
    foundLabel_->setText(QStringLiteral("Version %1 available").arg(version));
    // An empty version means no update was found; the label's text then lacks a number, but it is
    // hidden with its container.
    found_->setVisible(!version.isEmpty());
    check_->setEnabled(updater_.isConfigured() && updater_.canCheck());
    // Without the blocker, setChecked() would send the value just read back to the updater as if
    // the user had chosen it. It lasts until the function returns.
    const QSignalBlocker quiet(autoCheck_);
    autoCheck_->setChecked(updater_.autoCheck());
    autoCheck_->setEnabled(updater_.isConfigured());
    note_->setVisible(!updater_.isConfigured());
}
