/*
 * Builds the about page as one centred, scrolling column: brand mark, app name, tool icons,
 * version, privacy promises, policy button and updates box. The constructor does nearly all the
 * work, and afterwards the page itself handles only the click on the policy button. The small
 * symbols are drawn in code by symbolImage, in whatever colour and size the caller asks for. The
 * brand mark floats over the column, held in position by a placeholder widget that does take part
 * in the layout.
 */
#include "ui/settings/AboutPage.h"

#include "model/ServiceAddresses.h"
#include "model/ToolInfo.h"
#include "platform/Workspace.h"
#include "ui/kit/ClearScroll.h"
#include "ui/kit/ToolIcon.h"
#include "ui/settings/BrandMark.h"
#include "ui/settings/PrivacyPolicy.h"
#include "ui/settings/PrivacyTexts.h"
#include "ui/settings/UpdatesBox.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Keeps the mark over its place in the column. The mark's widget is larger than the mark (for
// its shadow and hover turn), so it cannot sit in the layout itself without widening the gaps
// around it: the layout holds a place of the mark's own size, and the mark follows it.
class MarkPlace : public QWidget {
public:
    MarkPlace(BrandMark* mark, QWidget* parent) : QWidget(parent), mark_(mark) {
        // Rounded up to whole pixels, so the place is never smaller than the mark; the 72 used
        // below gives 72 by 72.
        const int side = int(std::ceil(mark->size()));
        setFixedSize(side, side);
    }

protected:
    // The layout moves the place whenever the page changes size, and each move carries the mark
    // along.
    void moveEvent(QMoveEvent*) override { follow(); }
    void resizeEvent(QResizeEvent*) override { follow(); }

private:
    // pos() is in the parent's coordinates, so the mark and its place must have the same parent.
    // Taking off the margin lines up the mark itself, not its larger widget: with a margin of 10,
    // a place at (100, 40) puts the widget at (90, 30).
    void follow() { mark_->move(pos() - QPoint(mark_->margin(), mark_->margin())); }

    BrandMark* mark_;
};

// The rounded box behind the privacy promises.
class PromiseBox : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A thin layer of the text colour darkens a light page slightly and lightens a dark one,
        // so the box shows on both.
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.05f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

enum class Symbol { shield, hiddenEye, computer, hand };

// Small line drawings in the text colour for the promises and the policy link.
QPixmap symbolImage(Symbol symbol, int side, const QColor& color, qreal ratio) {
    // The pixmap is made in device pixels and then told its ratio, which keeps lines sharp on
    // dense screens: side 16 at ratio 2 is 32 by 32 pixels, still drawn and laid out as 16.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes below are all given on a 16 by 16 grid. For side 14 the scale is 0.875, so the
    // middle point 8 lands at 7, and the pen width shrinks with it.
    p.scale(side / 16.0, side / 16.0);
    p.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (symbol) {
        case Symbol::shield: {
            QPainterPath shield;
            shield.moveTo(8, 1.5);
            shield.lineTo(13.5, 3.5);
            shield.cubicTo(13.5, 9.5, 11, 12.5, 8, 14.5);
            shield.cubicTo(5, 12.5, 2.5, 9.5, 2.5, 3.5);
            shield.closeSubpath();
            p.drawPath(shield);
            p.drawRoundedRect(QRectF(5.8, 7.2, 4.4, 3.6), 0.6, 0.6);
            // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the
            // ellipse, sitting on the small rectangle like the bow of a padlock.
            p.drawArc(QRectF(6.6, 5.2, 2.8, 4), 0, 180 * 16);
            break;
        }
        case Symbol::hiddenEye: {
            QPainterPath eye;
            eye.moveTo(1.5, 8);
            eye.quadTo(8, 1.5, 14.5, 8);
            eye.quadTo(8, 14.5, 1.5, 8);
            p.drawPath(eye);
            p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
            p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
            break;
        }
        case Symbol::computer:
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 8.5), 1.2, 1.2);
            p.drawLine(QPointF(8, 11), QPointF(8, 13.5));
            p.drawLine(QPointF(5, 13.8), QPointF(11, 13.8));
            break;
        case Symbol::hand: {
            // Filled without an outline, so that the overlapping pieces merge into one silhouette
            // with no lines between them.
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(4, 7, 8.5, 7.5), 3, 3);
            for (int i = 0; i < 4; ++i) {
                // Four bars, each 1.7 wide and 2.1 apart, leave gaps of 0.4. The outer two start
                // 1.2 lower, at 3.0 against 1.8, and all reach below 7, where the palm begins.
                p.drawRoundedRect(QRectF(4.2 + i * 2.1, 1.8 + (i == 0 || i == 3 ? 1.2 : 0), 1.7, 7),
                                  0.85, 0.85);
            }
            p.save();
            p.translate(4.5, 10);
            p.rotate(-40);
            p.drawRoundedRect(QRectF(-4.5, -0.9, 5, 1.8), 0.9, 0.9);
            p.restore();
            break;
        }
    }
    return pixmap;
}

QWidget* promise(Symbol icon, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* symbol = new QLabel(row);
    // The colour and pixel ratio come from the parent and are fixed into the image when the row is
    // made.
    symbol->setPixmap(symbolImage(icon, 16, parent->palette().color(QPalette::WindowText),
                                  parent->devicePixelRatioF()));
    // A fixed width slightly over the 16 of the image starts the texts of all rows at the same
    // place.
    symbol->setFixedWidth(18);
    symbol->setAlignment(Qt::AlignCenter);
    auto* label = new QLabel(text, row);
    label->setObjectName(QStringLiteral("promise"));
    label->setWordWrap(true);
    layout->addWidget(symbol);
    layout->addWidget(label, 1);
    return row;
}

}  // namespace

AboutPage::AboutPage(Updater& updater, Workspace& workspace, const Defaults& defaults,
                     QWidget* parent)
    : QWidget(parent), workspace_(workspace), defaults_(defaults) {
    // Centred in the page, and scrolling where the window is too short for it.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(14);
    // This stretch and the equal one at the end share the spare height, which centres the column;
    // when there is none to spare, both shrink to nothing.
    column->addStretch(1);

    auto* mark = new BrandMark(72, content);
    mark->setObjectName(QStringLiteral("brandMark"));
    // Only the placeholder goes into the layout. Adding the mark as well would have the layout and
    // the placeholder both moving it.
    column->addWidget(new MarkPlace(mark, content), 0, Qt::AlignHCenter);

    auto* name = new QLabel(QStringLiteral("Meterwick"), content);
    QFont title = name->font();
    // Scaled from the label's own font so that the title keeps its proportion to the user's text
    // size: 10 points become 21.
    title.setPointSizeF(title.pointSizeF() * 2.1);
    title.setBold(true);
    name->setFont(title);
    column->addWidget(name, 0, Qt::AlignHCenter);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(6);
    // With the matching stretch after the loop, this keeps the icons centred however many tools
    // the catalogue lists.
    tools->addStretch();
    for (const ToolInfo& tool : ToolInfo::all()) {
        auto* icon = new ToolIcon(tool, 28, content);
        icon->setObjectName(QStringLiteral("toolIcon-") + tool.id);
        icon->setToolTip(tool.name);
        tools->addWidget(icon);
    }
    tools->addStretch();
    column->addLayout(tools);

    auto* version = new QLabel(QStringLiteral("Version ") + appVersion(), content);
    version->setObjectName(QStringLiteral("version"));
    version->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(version, 0, Qt::AlignHCenter);

    auto* promises = new PromiseBox(content);
    promises->setObjectName(QStringLiteral("privacyBox"));
    auto* promiseColumn = new QVBoxLayout(promises);
    promiseColumn->setContentsMargins(16, 16, 16, 16);
    promiseColumn->setSpacing(8);
    // The first promise depends on whether a cloud is configured in the defaults, and its wording
    // is chosen once, when the page is built.
    promiseColumn->addWidget(
        promise(Symbol::shield,
                PrivacyTexts::serverPromise(PrivacyTexts::cloudConfigured(defaults)), promises));
    promiseColumn->addWidget(
        promise(Symbol::hiddenEye, QStringLiteral("Only usage numbers are read. Never your chats."),
                promises));
    promiseColumn->addWidget(promise(
        Symbol::computer, QStringLiteral("Website logins stay on this computer."), promises));
    column->addWidget(promises);

    auto* policy = new QPushButton(QStringLiteral("Privacy Policy"), content);
    policy->setIcon(
        symbolImage(Symbol::hand, 14, palette().color(QPalette::Link), devicePixelRatioF()));
    policy->setObjectName(QStringLiteral("privacyPolicy"));
    policy->setFlat(true);
    policy->setCursor(Qt::PointingHandCursor);
    policy->setProperty("textRole", int(QPalette::Link));
    connect(policy, &QPushButton::clicked, this, &AboutPage::openPrivacyPolicy);
    column->addWidget(policy, 0, Qt::AlignHCenter);

    column->addWidget(new UpdatesBox(updater, content), 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Over its neighbours, whose places its shadow and turn reach into.
    mark->raise();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ClearScroll::column(content, this));
}

QString AboutPage::appVersion() {
    const QString version = QCoreApplication::applicationVersion();
    // A dash stands in for an empty version, so the label never ends in a bare "Version".
    return version.isEmpty() ? QStringLiteral("–") : version;
}

void AboutPage::openPrivacyPolicy() {
    // The address is worked out from the defaults at each click. If there is none, the click does
    // nothing.
    if (const auto address = PrivacyPolicy::address(ServiceAddresses(defaults_))) {
        workspace_.openUrl(*address);
    }
}
