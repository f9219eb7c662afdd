// Writes pictures of the drawing kit and the tray label, so that what users see can be looked
// at without a desktop: meterwick-gallery --out DIR [--scale 1|2]. The clock is fixed and the
// locale is English (United States), so the pictures come out the same on every run.
#include "FakeClock.h"
#include "GalleryWalk.h"
#include "platform/Defaults.h"
#include "platform/linux/TrayIcon.h"
#include "store/UsageHistory.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PaceView.h"
#include "ui/kit/PanelCard.h"
#include "ui/kit/PanelIconButton.h"
#include "ui/kit/RingView.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ToolIcon.h"
#include "ui/menubar/LabelBlink.h"
#include "ui/menubar/MenuBarRings.h"
#include "ui/menubar/TrayIconArt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDir>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Both are set once by main before the first picture is drawn: canvas reads the scale, save reads
// the folder. Tray mode returns before they are set and uses neither.
double scale = 1;
QDir out;

// Width and height are in points, the unit that the drawing code uses too. The image holds scale
// times as many pixels each way, and its device pixel ratio makes a painter map points onto them:
// 420 by 200 at scale 2 is 840 by 400 pixels, yet x = 420 is still the right edge.
QImage canvas(int width, int height, const QColor& ground) {
    QImage image(int(width * scale), int(height * scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(ground);
    return image;
}

// The name comes without its suffix; the added ".png" also picks the file format. An existing
// picture of that name is overwritten. Written paths go to standard output and failures to
// standard error, so the list of pictures can be piped on its own.
bool save(const QImage& image, const QString& name) {
    const QString path = out.filePath(name + QStringLiteral(".png"));
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The point is the left end of the text's baseline, not its top corner, so the letters stand above
// it. The pen and font stay set on the painter afterwards.
void caption(QPainter& painter, QPointF at, const QString& text, const QColor& color) {
    painter.setPen(color);
    painter.setFont(KitFont::font(11));
    painter.drawText(at, text);
}

using Item = UsageStore::MenuItem;

// One set of label items with the settings it is drawn under. The style is not part of it, because
// labels() draws every case in each style.
struct LabelCase {
    QString name;
    MenuItems items;
    double critical = 0;  // the alertCriticalLevel to use, 0 for the default
    bool showsLeft = false;
};

// The last two cases test the edges: "bad input" has a NaN, a negative number and 1e300, and
// "nothing" has no items at all. A case added here makes every label picture taller by two rows
// without further changes.
QList<LabelCase> labelCases() {
    return {
        {QStringLiteral("two tools"), {{"claude", 42}, {"codex", 7}}},
        {QStringLiteral("both numbers"), {{"claude", 63}, {"claude#week", 18}, {"gemini", 35}}},
        {QStringLiteral("critical"), {{"claude", 93}, {"codex", 71}}},
        {QStringLiteral("critical at 75"), {{"grok", 75}, {"cursor", 12}}, 75},
        {QStringLiteral("five tools"),
         {{"claude", 12}, {"codex", 100}, {"gemini", 48}, {"grok", 3}, {"cursor", 88}}},
        {QStringLiteral("shares left"), {{"claude", 80}, {"codex", 1}}, 70, true},
        {QStringLiteral("bad input"), {{"claude", std::nan("")}, {"mystery", -5}, {"grok", 1e300}}},
        {QStringLiteral("nothing"), {}},
    };
}

// One picture per style: the full label and the tray's square icons for every case, on a light
// and a dark strip, with the words the tray shows beside the icon.
bool labels() {
    bool ok = true;
    const QColor strips[] = {QColor(236, 236, 238), QColor(38, 38, 42)};
    for (MenuBarStyle style : SettingsEnums::allMenuBarStyles()) {
        const QList<LabelCase> cases = labelCases();
        // The parts of a row are placed by fixed offsets within these 118 points: title at 14,
        // double-size label from 20, tray icons from 60, tray text at 112. The largest icon, 44
        // points, ends at 104, just above the tray text.
        const int rowHeight = 118;
        const int width = 1000;
        // The factor 2 stands for the two strips, so it must follow the length of that array.
        // Eight cases give 8 * 118 * 2 = 1888 points.
        QImage image = canvas(width, rowHeight * int(cases.size()) * 2, Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        int y = 0;
        for (const LabelCase& c : cases) {
            LabelLook look;
            look.showsLeft = c.showsLeft;
            // A case that leaves its level at 0 gets 90, while "critical at 75" passes 75 on,
            // which is exactly its first item's value and so shows what happens right at the
            // limit.
            look.criticalLevel = c.critical > 0 ? c.critical : 90;
            for (const QColor& ground : strips) {
                painter.fillRect(QRectF(0, y, width, rowHeight), ground);
                // Lightness runs from 0 to 255: the light strip has 237 and gets black ink, the
                // dark one has 40 and gets white.
                const QColor ink = ground.lightness() > 128 ? Qt::black : Qt::white;
                caption(painter, QPointF(8, y + 14),
                        SettingsEnums::rawValue(style) + QStringLiteral(" · ") + c.name, ink);
                // The label at twice its size, to see its details, then at its real size.
                painter.save();
                // The move comes before the scaling, so the offset counts in plain points. The
                // other way round it would be doubled too, and the label would land at 16 and 2y +
                // 40.
                painter.translate(8, y + 20);
                painter.scale(2, 2);
                MenuBarRings::paint(painter, QPointF(0, 0), c.items, style, look);
                painter.restore();
                const QSizeF size = MenuBarRings::size(c.items, style, look);
                MenuBarRings::paint(painter, QPointF(8, y + 62), c.items, style, look);
                // The tray icons, each at its own size, and one dimmed blink frame.
                double x = 8 + size.width() + 24;
                // Each icon is stretched to a square of that many points. At scale 1 a point is
                // one pixel; at scale 2 the same icon covers twice as many pixels each way and
                // looks coarser than the vector label beside it.
                for (int pixels : {16, 22, 24, 32, 44}) {
                    const QImage icon = TrayIconArt::icon(c.items, style, look, pixels);
                    painter.drawImage(QRectF(x, y + 60, pixels, pixels), icon);
                    x += pixels + 8;
                }
                const QImage dim = TrayIconArt::icon(c.items, style, look, 24, 0.25);
                painter.drawImage(QRectF(x + 6, y + 60, 24, 24), dim);
                caption(painter, QPointF(8, y + 112),
                        QStringLiteral("tray text: \"") + TrayIconArt::text(c.items, style, look) +
                            QStringLiteral("\"   blinks: ") +
                            (TrayIconArt::blinks(c.items, style, look) ? QStringLiteral("yes")
                                                                       : QStringLiteral("no")),
                        ink);
                y += rowHeight;
            }
        }
        painter.end();
        // The operator &= has no short circuit, so after a failed write the remaining styles are
        // still drawn and saved, and the failure is kept.
        ok &= save(image, QStringLiteral("label-") + SettingsEnums::rawValue(style));
    }
    return ok;
}

// Percent rings at the values where their colour changes, and the bad ones.
bool rings() {
    // 69.9 and 70, and 89.6 and 90, are pairs just below and at a limit. As 89.6 rounds to 90, it
    // also shows whether a ring takes its colour from the exact or the rounded number. The
    // picture's width follows the length of this list, 80 points for each value.
    const double values[] = {0, 42, 69.9, 70, 89.6, 90, -5, 150, std::nan("")};
    QImage image = canvas(80 * int(std::size(values)), 200, Qt::white);
    QPainter painter(&image);
    for (int look = 0; look < 2; ++look) {
        const bool dark = look == 1;
        // The image's width counts pixels, not points. At scale 2 the strip is therefore twice as
        // wide as the picture, and the painter clips the rest.
        painter.fillRect(QRectF(0, look * 100, image.width(), 100),
                         KitColors::panelBackground.resolve(dark));
        for (int i = 0; i < int(std::size(values)); ++i) {
            QColor track = KitColors::textSecondary.resolve(dark);
            track.setAlphaF(0.25f);
            RingView::paint(painter, QRectF(10 + i * 80, look * 100 + 10, 60, 60), values[i], 6,
                            true, track, KitColors::textPrimary.resolve(dark));
            caption(painter, QPointF(14 + i * 80, look * 100 + 90), QString::number(values[i]),
                    KitColors::textMuted.resolve(dark));
        }
    }
    painter.end();
    return save(image, QStringLiteral("rings"));
}

// The panel's icon buttons at rest, under the pointer and pressed, on cards, in both looks.
bool buttons() {
    QImage image = canvas(420, 200, Qt::white);
    QPainter painter(&image);
    for (int look = 0; look < 2; ++look) {
        const bool dark = look == 1;
        const QRectF strip(0, look * 100, 420, 100);
        painter.fillRect(strip, KitColors::panelBackground.resolve(dark));
        const QRectF card = strip.adjusted(12, 12, -12, -12);
        PanelCard::paintBehind(painter, card, 14, dark);
        const char* states[] = {"rest", "hover", "pressed"};
        for (int s = 0; s < 3; ++s) {
            // A new button for each state, so that no animation progress carries over from the one
            // before.
            PanelIconButton button(s == 0 ? QStringLiteral("arrow.clockwise")
                                          : QStringLiteral("gearshape"));
            // The button has no parent to take colours from, and this palette is the only thing
            // that differs for it between the light and the dark look.
            QPalette palette = button.palette();
            palette.setColor(QPalette::Window, KitColors::panelBackground.resolve(dark));
            button.setPalette(palette);
            if (s >= 1) {
                // The animation is never started. Jumping to its full duration sets the end value
                // at once, so the final frame is there without an event loop. The pressed button
                // passes here too, since a pressed button is also under the pointer.
                button.hoverAnimation().setStartValue(0.0);
                button.hoverAnimation().setEndValue(1.0);
                button.hoverAnimation().setCurrentTime(button.hoverAnimation().duration());
            }
            if (s == 2) {
                // Runs from full size to the pressed size, again by jumping to the end.
                button.pressAnimation().setStartValue(1.0);
                button.pressAnimation().setEndValue(PanelIconButton::kPressedScale);
                button.pressAnimation().setCurrentTime(button.pressAnimation().duration());
            }
            const QPointF at(card.left() + 20 + s * 120, card.top() + 14);
            // The grab has the screen's pixel ratio, not the one asked for with --scale. It is
            // brought to 34 by 26 points times the scale, 68 by 52 pixels at scale 2, so that the
            // drawing below it needs no second resize.
            painter.drawImage(QRectF(at, QSizeF(34, 26)),
                              button.grab().toImage().scaled(int(34 * scale), int(26 * scale)));
            caption(painter, at + QPointF(0, 44), QString::fromLatin1(states[s]),
                    KitColors::textMuted.resolve(dark));
        }
        // This part of the card goes over the buttons and paintBehind goes under them, so the
        // buttons must be drawn between the two calls.
        PanelCard::paintAbove(painter, card, 14, dark);
    }
    painter.end();
    return save(image, QStringLiteral("buttons"));
}

// Every symbol and every tool icon.
bool symbols() {
    const QStringList names = Symbols::names();
    const int columns = 8;
    // Division rounded up, so that a last row that is only partly filled still gets its place: 17
    // names in 8 columns give (17 + 7) / 8 = 3 rows. The 70 points added to the height hold the
    // tool icons below the grid.
    const int rows = int((names.size() + columns - 1) / columns);
    QImage image = canvas(columns * 110, rows * 60 + 70, Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < names.size(); ++i) {
        const QPointF at(10 + (i % columns) * 110, 10 + (i / columns) * 60);
        // Each symbol is drawn twice, at 24 points in the text colour and at 13 points in the
        // accent colour, to show that its lines hold at a small size and that it takes any colour.
        Symbols::draw(painter, names[i], QRectF(at + QPointF(35, 0), QSizeF(24, 24)),
                      KitColors::textPrimary.resolve(false));
        Symbols::draw(painter, names[i], QRectF(at + QPointF(65, 8), QSizeF(13, 13)),
                      KitColors::accentIndigo);
        painter.setFont(KitFont::font(8));
        painter.setPen(KitColors::textMuted.resolve(false));
        painter.drawText(QRectF(at.x(), at.y() + 28, 105, 24), Qt::AlignCenter | Qt::TextWordWrap,
                         names[i]);
    }
    // The tools stand in a single row with 100 points each, and the picture is 880 wide. Eight
    // fit; the fallback icon of a ninth would end at 810 + 46 + 40 = 896, past the edge.
    double x = 10;
    for (const ToolInfo& tool : ToolInfo::all()) {
        ToolIcon::paint(painter, tool, QRectF(x, rows * 60 + 14, 40, 40));
        ToolInfo plain = tool;
        plain.id = QStringLiteral("no-image-") + tool.id;  // its fallback look
        ToolIcon::paint(painter, plain, QRectF(x + 46, rows * 60 + 14, 40, 40));
        x += 100;
    }
    painter.end();
    return save(image, QStringLiteral("symbols"));
}

// Pace blocks: runs out, lasts, learning, not used, with the read-out under a pointer.
bool pace() {
    // The charts depend on the time of day and on the time left until the reset, so both are
    // fixed: now is 14:00 UTC and the limit resets at 16:00.
    FakeClock clock(QDateTime(QDate(2026, 12, 16), QTime(14, 0), Qt::UTC));
    Defaults defaults;
    UsageHistory history(defaults, clock);
    const QDateTime reset = clock.now().addSecs(2 * 3600);
    struct Block {
        QString id;
        QList<double> percents;  // one sample every ten minutes, ending now
        double current;
    };
    // The numbers are chosen for the state each block shows. Claude climbs from 10 to 52 in 50
    // minutes, 0.84 a minute, so the 48 that are left would be gone in about 57 minutes, well
    // before the reset in 120. Codex gains 1 in the same time. Gemini has a single sample, from
    // which no rate follows, and Grok has none.
    const QList<Block> blocks{
        {QStringLiteral("claude"), {10, 18, 27, 35, 44, 52}, 52},
        {QStringLiteral("codex"), {30, 30, 31, 31, 31, 31}, 31},
        {QStringLiteral("gemini"), {12}, 12},
        {QStringLiteral("grok"), {}, 0.2},
    };
    const QDateTime now = clock.now();
    for (const Block& block : blocks) {
        for (int i = 0; i < block.percents.size(); ++i) {
            // A report has no time of its own, so the clock that the history was given is moved to
            // each sample's moment, oldest first. With six samples the first lies 600 * 5 seconds
            // back, at 13:10, and the last at 14:00.
            clock.setNow(now.addSecs(-600 * (block.percents.size() - 1 - i)));
            ProviderReport report;
            report.id = block.id;
            report.limits = {LimitBar{QStringLiteral("five_hour"), QStringLiteral("Session"),
                                      block.percents[i], reset, std::nullopt}};
            history.record({report});
        }
    }
    clock.setNow(now);
    // Tall enough for the chart and its captions below it.
    constexpr int kCell = 150;
    // The 2 is the number of looks and the 4 the number of blocks. With a fifth block the 4 must
    // rise as well, or the last rows are drawn below the picture's edge.
    QImage image = canvas(760, 2 * 4 * kCell, Qt::white);
    QPainter painter(&image);
    int y = 0;
    for (int look = 0; look < 2; ++look) {
        const bool dark = look == 1;
        for (int b = 0; b < blocks.size(); ++b) {
            painter.fillRect(QRectF(0, y, 760, kCell), KitColors::panelBackground.resolve(dark));
            PaceView view(history, clock);
            QPalette palette = view.palette();
            palette.setColor(QPalette::Window, KitColors::panelBackground.resolve(dark));
            view.setPalette(palette);
            ProviderReport report;
            report.id = blocks[b].id;
            // The id and the reset time must be the ones the samples were recorded with, as they
            // are what ties the report to its history. The percent shown comes from here, not from
            // the last sample.
            report.limits = {LimitBar{QStringLiteral("five_hour"), QStringLiteral("Session"),
                                      blocks[b].current, reset, std::nullopt}};
            view.setReport(report);
            // The height is asked for only after the report is set, so that it can suit the
            // content.
            view.resize(340, view.sizeHint().height());
            QImage shot = view.grab().toImage();
            painter.drawImage(QPointF(20, y + 36), shot);
            // The same chart with the pointer over it.
            Sparkline::Data data{history.samples(report.id, reset), reset,
                                 KitColors::toolAccentColor(report.id), now};
            // A block without samples, such as Grok's, has no chart to point at, and the right
            // half of its row stays empty.
            if (!data.samples.isEmpty()) {
                Sparkline::paint(painter, QRectF(400, y + 40, 340, 40), data, 300, dark);
            }
            y += kCell;
        }
    }
    painter.end();
    return save(image, QStringLiteral("pace"));
}

// Puts four items in the desktop's tray for `seconds`, as a tray host shows them: one tool at
// 42 %, the highest of two at 93 % (critical, blinking), the activity style and the rings-only
// style of four tools.
int tray(QApplication& app, double seconds) {
    struct Shown {
        MenuBarStyle style;
        MenuItems items;
    };
    const QList<Shown> shown{
        {MenuBarStyle::oneTool, {{"claude", 42}, {"claude#week", 18}}},
        {MenuBarStyle::combined, {{"codex", 93}, {"grok", 40}}},
        {MenuBarStyle::activity, {{"claude", 42}, {"codex", 70}, {"gemini", 20}}},
        {MenuBarStyle::ringsOnly, {{"claude", 42}, {"codex", 70}, {"gemini", 20}, {"grok", 90}}},
    };
    // These items are watched live, so blinking needs the real time instead of the fixed clock. It
    // is declared first and so outlives the icons and blinks that are built with it.
    SystemClock realTime;
    std::vector<std::unique_ptr<TrayIcon>> icons;
    // Declared after the icons, so destroyed before them. Each blink's frame handler holds a plain
    // pointer to its icon, which must not be gone while the blink can still send frames.
    std::vector<std::unique_ptr<LabelBlink>> blinks;
    const LabelLook look;
    for (const Shown& item : shown) {
        // An item's object paths are fixed: one connection each, as separate programs have.
        auto icon = std::make_unique<TrayIcon>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                          QStringLiteral("tray-%1").arg(icons.size())),
            realTime);
        auto blink = std::make_unique<LabelBlink>(realTime);
        // The plain pointers stay valid when the owners are moved into the lists below, because
        // only the owners move and not the objects.
        TrayIcon* target = icon.get();
        LabelBlink* timing = blink.get();
        // The item and the look are copied into the handler, which runs long after this turn of
        // the loop has ended.
        auto draw = [target, timing, item, look] {
            target->setIcon(TrayIconArt::icons(item.items, item.style, look, timing->opacity()));
        };
        QObject::connect(blink.get(), &LabelBlink::frame, draw);
        // The first icon is drawn by hand. An item that does not blink might get no frame at all
        // and would otherwise stay without an icon.
        draw();
        const QString text = TrayIconArt::text(item.items, item.style, look);
        icon->setLabel(text, TrayIconArt::guide(text));
        icon->setToolTip(QStringLiteral("Meterwick"), SettingsEnums::rawValue(item.style));
        blink->setActive(TrayIconArt::blinks(item.items, item.style, look));
        icons.push_back(std::move(icon));
        blinks.push_back(std::move(blink));
    }
    // Fractions of a second count: 2.5 gives 2500 ms. Text that is no number was read as 0, which
    // ends the program as soon as the event loop starts.
    QTimer::singleShot(int(seconds * 1000), &app, &QCoreApplication::quit);
    return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    KitStyle::install();
    // Set before any widget exists, so that numbers and dates formatted later use this locale and
    // not the one of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("scale"), QStringLiteral("Device pixels per point: 1 or 2."),
                      QStringLiteral("N"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("tray"),
                      QStringLiteral("Show sample items in the desktop's tray for S seconds."),
                      QStringLiteral("S")});
    // Ends the program by itself for --help and for an unknown option, so the code below sees only
    // options declared above.
    parser.process(app);
    // Checked before --out, which tray mode does not need. When both are given, no pictures are
    // written.
    if (parser.isSet(QStringLiteral("tray"))) {
        return tray(app, parser.value(QStringLiteral("tray")).toDouble());
    }
    if (!parser.isSet(QStringLiteral("out"))) {
        std::fprintf(stderr, "usage: meterwick-gallery --out DIR [--scale 1|2]\n");
        return 2;
    }
    // Every value except "2" counts as 1, including a wrong one.
    scale = parser.value(QStringLiteral("scale")) == QLatin1String("2") ? 2 : 1;
    out = QDir(parser.value(QStringLiteral("out")));
    // Makes the folder together with its missing parents, and also succeeds when it is already
    // there.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out.path()));
        return 1;
    }
    bool ok = labels();
    // The call stands on the left of && so that it runs even after an earlier failure. One bad
    // picture costs the exit code, 1, but not the other pictures.
    ok = rings() && ok;
    ok = buttons() && ok;
    ok = symbols() && ok;
    ok = pace() && ok;
    // Drawn at the screen's own ratio: a widget cannot be laid out at another.
    const GalleryVisit picture = [](QWidget& shown, const QString& name) {
        return save(shown.grab().toImage(), name);
    };
    ok = walkPanel(picture) && ok;
    ok = walkSettings(picture) && ok;
    ok = walkSettingsPages(picture) && ok;
    ok = walkWelcome(picture) && ok;
    return ok ? 0 : 1;
}
