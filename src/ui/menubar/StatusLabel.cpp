/*
 * Turns the store's menu items into the label's words, tooltip and pictures, and decides when it
 * blinks. Nothing drawn is kept: each call reads items, style and settings again, so a store
 * change only has to settle the blink and emit needsDisplay(). Blink frames emit the same signal,
 * and render() and squareIcon() pick up the opacity of that moment.
 */
#include "ui/menubar/StatusLabel.h"

#include "platform/Environment.h"
#include "store/UsageStore.h"
#include "ui/menubar/TrayIconArt.h"

#include <QPainter>

#include <cmath>

StatusLabel::StatusLabel(UsageStore& store, QObject* parent)
    : QObject(parent), store_(store), blink_(store.environment().clock) {
    connect(&blink_, &LabelBlink::frame, this, &StatusLabel::needsDisplay);
    connect(&store_, &UsageStore::changed, this, [this] {
        // The blink is settled before the signal, so a listener that draws at once finds it
        // decided for the new items.
        reconsiderBlink();
        emit needsDisplay();
    });
    // The signal tells only of later changes; numbers the store already holds are taken up here.
    reconsiderBlink();
}

MenuItems StatusLabel::items() const {
    return store_.menuBarItems();
}

MenuBarStyle StatusLabel::style() const {
    return store_.menuBarStyle();
}

LabelLook StatusLabel::look() const {
    const Environment& env = store_.environment();
    return LabelLook::fromSettings(env.defaults, env.groupDefaults);
}

void StatusLabel::reconsiderBlink() {
    blink_.setActive(TrayIconArt::blinks(items(), style(), look()));
}

QString StatusLabel::text() const {
    const MenuItems shown = items();
    if (shown.isEmpty()) {
        return QStringLiteral("AI");
    }
    // "Rings only" has no words in the tray; the text still says what the rings show.
    const MenuBarStyle current = style();
    // TrayIconArt::text() returns nothing for ringsOnly, so a style with words stands in for it.
    // trayText() passes the style as it is and stays empty there.
    return TrayIconArt::text(
        shown, current == MenuBarStyle::ringsOnly ? MenuBarStyle::ringsAndPercent : current,
        look());
}

QString StatusLabel::trayText() const {
    return TrayIconArt::text(items(), style(), look());
}

QString StatusLabel::toolTip() const {
    const bool left = look().showsLeft;
    const QString shown = left ? QStringLiteral(" left") : QString();
    QStringList lines;
    for (const ProviderReport& report : store_.focusCandidates()) {
        // first() needs a non-empty list, so a candidate must bring at least one bar.
        const QList<LimitBar>& bars = report.limits;
        // The session bar as the label picks it: the five-hour or primary one, else the first.
        const LimitBar* session = &bars.first();
        for (const LimitBar& bar : bars) {
            if (bar.id == QLatin1String("five_hour") || bar.id == QLatin1String("primary")) {
                session = &bar;
                break;
            }
        }
        QString line = report.name + QStringLiteral(": ") +
                       LimitBar::percentText(session->percent, left) + QStringLiteral(" session") +
                       shown;
        // A lone bar has already been named as the session, so a week is looked for only from two
        // bars on.
        if (bars.size() >= 2) {
            if (const std::optional<double> week = UsageStore::percent(bars, ToolMetric::week)) {
                line += QStringLiteral(" · ") + LimitBar::percentText(*week, left) +
                        QStringLiteral(" week") + shown;
            }
        }
        if (session->resetsAt) {
            line += QStringLiteral(" · ") + store_.resetText(*session->resetsAt);
        }
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

int StatusLabel::fittingWidth(int height) const {
    const double scale = height / 22.0;
    // The label is laid out 22 units high. At 44 pixels the scale is 2, so a label 50 units wide
    // needs 100 pixels; a narrow one still gets a square.
    return std::max(height,
                    int(std::ceil(MenuBarRings::size(items(), style(), look()).width() * scale)));
}

QImage StatusLabel::render(int height) const {
    QImage image(fittingWidth(height), height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = height / 22.0;
    const LabelLook current = look();
    const MenuItems shown = items();
    const QSizeF size = MenuBarRings::size(shown, style(), current);
    // From here on coordinates are in the 22-unit space, which is why the image's width is divided
    // by the scale to centre the label.
    painter.scale(scale, scale);
    MenuBarRings::paint(
        painter,
        QPointF((image.width() / scale - size.width()) / 2, (22 - MenuBarRings::kHeight) / 2),
        shown, style(), current, blinkOpacity());
    return image;
}

QImage StatusLabel::squareIcon(int pixels) const {
    return TrayIconArt::icon(items(), style(), look(), pixels, blinkOpacity());
}
