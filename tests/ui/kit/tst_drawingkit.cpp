#include "FakeSettingsPortal.h"
#include "LookRows.h"
#include "ShownContrast.h"
#include "TestEnvironment.h"
#include "app/Appearance.h"
#include "model/ProviderReport.h"
#include "model/ToolInfo.h"
#include "ui/kit/BrandArt.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/Motion.h"
#include "ui/kit/PanelCard.h"
#include "ui/kit/ReducedMotion.h"
#include "ui/kit/RingView.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TextTint.h"
#include "ui/kit/TokenCount.h"
#include "ui/kit/ToolImages.h"
#include "ui/panel/Badge.h"
#include "ui/panel/OverviewRings.h"
#include "ui/panel/Palettes.h"
#include "ui/panel/PanelLabel.h"
#include "ui/panel/ProviderCard.h"
#include "ui/settings/GroupedSection.h"
#include "ui/settings/SettingsButton.h"
#include "ui/settings/SettingsSwitch.h"

#include <QApplication>
#include <QDBusVariant>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b));
}

// Colours drawn with antialiasing land within a step or two of the value.
bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QImage ring(double percent) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    RingView::paint(painter, QRectF(0, 0, 100, 100), percent, 10, true, QColor(230, 230, 230),
                    Qt::black);
    return image;
}

LimitBar bar(const QString& id) {
    return LimitBar{id, id, 10, std::nullopt, std::nullopt};
}

// The palette the platform gave the application, before any test changed it.
const QPalette& platformPalette() {
    static const QPalette palette = QApplication::palette();
    return palette;
}

int inked(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

// The welcome's filled button as it shows once the windows took `look`: made, styled and shown
// while the application still had the desktop's own palette, given the look after that.
ShownColours firstStartButton(const QPalette& look) {
    const QPalette before = QApplication::palette();
    KitStyle::install();
    QApplication::setPalette(platformPalette());
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    QPushButton* button = SettingsButton::make(QStringLiteral("Continue"), true, &window);
    layout->addWidget(button);
    window.show();
    QCoreApplication::processEvents();
    QApplication::setPalette(look);
    QCoreApplication::processEvents();
    // Inside the rounded edge: the fill and the words.
    const ShownColours shown =
        shownColours(shownImage(*button, button->rect().adjusted(6, 4, -6, -4)));
    window.hide();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(before);
    return shown;
}

// The guidelines' least contrast for body text, and for what shows a control's state.
constexpr double kText = 4.5;
constexpr double kControl = 3;

// A tool's card in `look` with a plan, its token totals counted.
std::unique_ptr<ProviderCard> cardOf(const QString& toolId, const QPalette& look) {
    auto card = std::make_unique<ProviderCard>(nullptr, nullptr);
    card->setPalette(look);
    ProviderCard::Values values;
    values.report.id = toolId;
    values.report.name = toolId;
    values.report.tokensLoaded = true;
    values.report.today.tokens = 1'234'567;
    values.report.week.tokens = 8'765'432;
    values.plan = QStringLiteral("Max");
    card->setValues(values);
    card->resize(330, card->sizeHint().height());
    card->layout()->activate();
    return card;
}

// The plan capsule of `toolId`'s card as it shows in `look`.
ShownColours shownPlanBadge(const QString& toolId, const QPalette& look) {
    const auto card = cardOf(toolId, look);
    for (Badge* badge : card->findChildren<Badge*>()) {
        if (badge->text() == QLatin1String("Max")) {
            return shownColours(shownImage(*badge));
        }
    }
    return {};
}

// A card's "Today" figure as a screen of `ratio` device pixels per point shows it in `look`.
ShownColours shownTodayFigure(const QPalette& look, int ratio) {
    const auto card = cardOf(QStringLiteral("claude"), look);
    for (PanelLabel* label : card->findChildren<PanelLabel*>()) {
        if (label->text().startsWith(QLatin1String("Today"))) {
            return shownColours(shownImage(*label, {}, ratio));
        }
    }
    return {};
}

// The window word under a tile's percent ("session") as a screen of `ratio` device pixels per
// point shows it in `look`, on the chosen tile or one not chosen.
ShownColours shownTileCaption(const QPalette& look, bool chosen, int ratio) {
    OverviewRings rings;
    rings.setPalette(look);
    rings.setReducedMotion(true);
    ProviderReport report;
    report.id = QStringLiteral("claude");
    report.name = QStringLiteral("Claude Code");
    report.limits = {LimitBar{QStringLiteral("five_hour"), QStringLiteral("Current session"), 42,
                              std::nullopt, std::nullopt}};
    OverviewRings::Values values;
    values.reports = {report};
    if (chosen) {
        values.selected = report.id;
    }
    rings.setValues(values);
    rings.replay();
    rings.resize(110, rings.sizeHint().height());
    rings.layout()->activate();
    RingTile& tile = *rings.tile(report.id);
    const QPoint centre = tile.ringRect().center().toPoint();
    return shownColours(shownImage(tile, QRect(centre.x() - 16, centre.y() + 4, 32, 12), ratio));
}

// The track of a switch that is off, and the ground around it: a settings section's card.
ShownColours shownOffSwitch(const QPalette& look) {
    GroupedSection section;
    section.setPalette(look);
    auto* toggle = new SettingsSwitch;
    section.addRow(QStringLiteral("Open Meterwick when you log in"), toggle);
    section.resize(400, section.sizeHint().height());
    // Shown, so that the rows inside the card are laid out.
    section.show();
    QCoreApplication::processEvents();
    const QImage image = shownImage(*toggle, {}, 1);
    // The knob stands at the left; the track's right end and the corner outside the track.
    const QSize size = toggle->size();
    return {image.pixelColor(size.width() - 9, size.height() / 2), image.pixelColor(1, 1)};
}

}  // namespace

class DrawingKitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { (void)platformPalette(); }

    void toolColours_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QColor>("ring");
        QTest::addColumn<QColor>("accent");
        QTest::newRow("claude") << "claude" << rgb(1.0, 0.45, 0.18) << rgb(0.87, 0.52, 0.38);
        QTest::newRow("codex") << "codex" << rgb(0.50, 0.53, 1.0) << rgb(0.43, 0.47, 0.90);
        QTest::newRow("gemini") << "gemini" << rgb(0.20, 0.56, 1.0) << rgb(0.26, 0.56, 0.98);
        QTest::newRow("grok") << "grok" << rgb(0.05, 0.85, 0.72) << rgb(0.12, 0.72, 0.64);
        QTest::newRow("cursor") << "cursor" << rgb(0.62, 0.63, 0.70) << rgb(0.55, 0.56, 0.62);
        // Ids compare exactly; anything else falls back to indigo in both tables.
        QTest::newRow("capitalised")
            << "Claude" << KitColors::accentIndigo << KitColors::accentIndigo;
        QTest::newRow("unknown") << "mystery" << KitColors::accentIndigo << KitColors::accentIndigo;
        QTest::newRow("empty") << "" << KitColors::accentIndigo << KitColors::accentIndigo;
    }
    void toolColours() {
        QFETCH(QString, id);
        QFETCH(QColor, ring);
        QFETCH(QColor, accent);
        QCOMPARE(KitColors::toolRingColor(id), ring);
        QCOMPARE(KitColors::toolAccentColor(id), accent);
    }

    // The panel's colours follow the look of the palette it was given, at each resolve.
    void dynamicColours() {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(30, 30, 32));
        QPalette light;
        light.setColor(QPalette::Window, QColor(246, 246, 246));
        QCOMPARE(KitColors::panelBackground.resolve(dark), rgb(0.106, 0.110, 0.118));
        QCOMPARE(KitColors::panelBackground.resolve(light), rgb(0.941, 0.945, 0.953));
        QCOMPARE(KitColors::textPrimary.resolve(dark), rgb(0.949, 0.949, 0.953));
        QCOMPARE(KitColors::textPrimary.resolve(light), rgb(0.059, 0.063, 0.067));
    }

    // A warning line keeps reading when the look changes under an open window, whether the
    // window or the whole application gets the new palette.
    void tintedTextFollowsTheLook_data() {
        QTest::addColumn<bool>("wholeApplication");
        QTest::newRow("the window's look") << false;
        QTest::newRow("the application's look") << true;
    }
    void tintedTextFollowsTheLook() {
        QFETCH(bool, wholeApplication);
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Window, QColor(30, 30, 32));
        QPalette light = before;
        light.setColor(QPalette::Window, QColor(246, 246, 246));
        const auto setLook = [&](QWidget& window, const QPalette& look) {
            if (wholeApplication) {
                QApplication::setPalette(look);
                // The application hands its new palette to its windows in posted events.
                QCoreApplication::processEvents();
            } else {
                window.setPalette(look);
            }
        };
        const KitColors::Dynamic orange{QColor(255, 170, 60), QColor(160, 80, 0)};

        QWidget window;
        setLook(window, light);
        auto* line = new QLabel(QStringLiteral("Last problem: offline"), &window);
        TextTint::apply(line, orange);
        QCOMPARE(line->palette().color(QPalette::WindowText), orange.light);
        setLook(window, dark);
        QCOMPARE(line->palette().color(QPalette::WindowText), orange.dark);
        QCOMPARE(line->palette().color(QPalette::PlaceholderText),
                 window.palette().color(QPalette::PlaceholderText));

        // A second tint replaces the first and follows the look from then on.
        TextTint::apply(line, KitColors::Dynamic{Qt::red, Qt::darkRed});
        QCOMPARE(line->palette().color(QPalette::WindowText), QColor(Qt::red));
        setLook(window, light);
        QCOMPARE(line->palette().color(QPalette::WindowText), QColor(Qt::darkRed));
        QCOMPARE(line->findChildren<TextTint*>().size(), 1);
        QApplication::setPalette(before);
    }

    void sessionBar_data() {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("expected");
        QTest::newRow("five_hour after seven_day")
            << QStringList{"seven_day", "five_hour"} << "five_hour";
        QTest::newRow("only seven_day") << QStringList{"seven_day"} << "seven_day";
        QTest::newRow("primary before five_hour")
            << QStringList{"x", "primary", "five_hour"} << "primary";
        QTest::newRow("five_hour before primary")
            << QStringList{"five_hour", "primary"} << "five_hour";
        QTest::newRow("none") << QStringList{} << QString();
    }
    void sessionBar() {
        QFETCH(QStringList, ids);
        QFETCH(QString, expected);
        ProviderReport report;
        for (const QString& id : ids) {
            report.limits.append(bar(id));
        }
        const std::optional<LimitBar> found = report.sessionBar();
        QCOMPARE(found ? found->id : QString(), expected);
        QCOMPARE(found.has_value(), !expected.isEmpty());
    }

    void tokenCount_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1,000") << qint64(1000) << "1K";
        QTest::newRow("unit before rounding") << qint64(999'999) << "1000K";
        QTest::newRow("1,000,000") << qint64(1'000'000) << "1.0M";
        QTest::newRow("1,234,567") << qint64(1'234'567) << "1.2M";
        QTest::newRow("2,500,000,000") << qint64(2'500'000'000) << "2.5B";
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("negative") << qint64(-1500) << "-1500";
    }
    void tokenCount() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(formatTokenCount(count), text);
    }

    // The arc starts at twelve o'clock in the colour of its share; a negative share leaves the
    // track alone (Qt would draw a negative span backwards), a share past 100 closes the ring
    // (Qt would wrap it), and the label shows the unrounded value rounded.
    void ringColourAtArcStart_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QColor>("atStart");
        QTest::addColumn<QColor>("atNineOClock");
        QTest::addColumn<QString>("label");
        const QColor track(230, 230, 230);
        QTest::newRow("69.9") << 69.9 << KitColors::systemBlue << track << "70%";
        QTest::newRow("70") << 70.0 << KitColors::systemOrange << track << "70%";
        QTest::newRow("89.6") << 89.6 << KitColors::systemOrange << KitColors::systemOrange
                              << "90%";
        QTest::newRow("90") << 90.0 << KitColors::systemRed << KitColors::systemRed << "90%";
        QTest::newRow("-5") << -5.0 << track << track << "-5%";
        QTest::newRow("150") << 150.0 << KitColors::systemRed << KitColors::systemRed << "150%";
        QTest::newRow("not a number") << std::nan("") << track << track << "–%";
    }
    void ringColourAtArcStart() {
        QFETCH(double, percent);
        QFETCH(QColor, atStart);
        QFETCH(QColor, atNineOClock);
        QFETCH(QString, label);
        const QImage image = ring(percent);
        // Just right of twelve o'clock, in the middle of the 10-wide stroke.
        QVERIFY2(near(image.pixelColor(53, 5), atStart),
                 qPrintable(image.pixelColor(53, 5).name()));
        // Nine o'clock: reached from 75 % on.
        QVERIFY2(near(image.pixelColor(5, 50), atNineOClock),
                 qPrintable(image.pixelColor(5, 50).name()));
        QCOMPARE(RingView::labelText(percent), label);
    }

    void fillFraction_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("fraction");
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("negative") << -5.0 << 0.0;
        QTest::newRow("half") << 50.0 << 0.5;
        QTest::newRow("over") << 150.0 << 1.0;
        QTest::newRow("huge") << 1e300 << 1.0;
        QTest::newRow("nan") << std::nan("") << 0.0;
    }
    void fillFraction() {
        QFETCH(double, percent);
        QFETCH(double, fraction);
        QCOMPARE(RingView::fillFraction(percent), fraction);
    }

    void labelFont() {
        QCOMPARE(RingView::labelPixels(4), 8.8);
        // A fractional pixel size survives as points for the screen's DPI.
        const QFont font = KitFont::font(8.8, KitFont::Weight::semibold);
        QCOMPARE(font.weight(), QFont::DemiBold);
        QVERIFY(std::abs(QFontInfo(font).pixelSize() - 9) <= 1);
        QCOMPARE(KitFont::font(12, KitFont::Weight::medium).weight(), QFont::Medium);
        QCOMPARE(KitFont::font(12, KitFont::Weight::regular, 0.5).letterSpacing(), 0.5);
        // Monospaced digits: every number of the same length is as wide.
        const QFont digits = KitFont::font(12, KitFont::Weight::medium);
        QCOMPARE(KitFont::monoDigitWidth(digits, "11%"), KitFont::monoDigitWidth(digits, "88%"));
    }

    // Every symbol the views name draws something, tinted, at a small and a large size.
    void symbols() {
        const QStringList needed{
            "arrow.clockwise", "arrow.down.circle.fill", "arrow.right.circle.fill",
            "arrow.up.right.square", "calendar", "chart.line.uptrend.xyaxis", "circle.dashed",
            "clock", "clock.badge.exclamationmark", "clock.fill", "exclamationmark.icloud",
            "exclamationmark.triangle.fill", "gearshape", "icloud", "info.circle.fill", "minus",
            "power", "sun.max",
            // The tools' own.
            "sparkle", "chevron.left.forwardslash.chevron.right", "diamond.fill", "xmark",
            "cube.fill"};
        for (const QString& name : needed) {
            QVERIFY2(Symbols::has(name), qPrintable(name));
            for (int pixels : {13, 48}) {
                const QImage image = Symbols::image(name, pixels, QColor(255, 0, 0));
                QVERIFY2(inked(image) > pixels, qPrintable(name));
                bool redOnly = true;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        const QColor c = QColor::fromRgba(image.pixel(x, y));
                        redOnly = redOnly && (c.alpha() == 0 || (c.green() == 0 && c.blue() == 0));
                    }
                }
                QVERIFY2(redOnly, qPrintable(name));
            }
        }
        QVERIFY(!Symbols::has("no.such.symbol"));
        QCOMPARE(inked(Symbols::image("no.such.symbol", 24, Qt::black)), 0);
    }

    // Quit and refresh must not read as one another: the power ring is open at the top where
    // its stem stands and closed at the upper right, where the refresh arrow opens with its head.
    void powerIsNotRefresh_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stemAtTop");
        QTest::addColumn<bool>("closedUpperRight");
        QTest::newRow("power") << "power" << true << true;
        QTest::newRow("refresh") << "arrow.clockwise" << false << false;
    }
    void powerIsNotRefresh() {
        QFETCH(QString, name);
        QFETCH(bool, stemAtTop);
        QFETCH(bool, closedUpperRight);
        // 48 pixels: two per unit of the symbols' 24-unit grid.
        const QImage image = Symbols::image(name, 48, Qt::black);
        // Above the middle, just left of the vertical line through the centre.
        QCOMPARE(qAlpha(image.pixel(23, 19)) > 0, stemAtTop);
        // On the ring at about 30 degrees above three o'clock.
        QCOMPARE(qAlpha(image.pixel(38, 17)) > 0, closedUpperRight);
    }

    // Every text colour reads on every ground it is drawn on, in every look: light, dark and
    // the one the windows take when the desktop states no preference. 4.5:1 (the guidelines'
    // level for body text), 3:1 for what shows a control's state. The filled button is
    // measured as drawn: made before the look was given, as the welcome's first button is when
    // the desktop's answer comes after it.
    void textContrast_data() {
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<double>("least");
        TestEnvironment world;
        const Appearance noPortal(*world.defaults, nullptr);
        const QList<QPair<QString, QPalette>> looks{
            {QStringLiteral("light "), Palettes::light()},
            {QStringLiteral("dark "), Palettes::dark()},
            {QStringLiteral("no preference "), noPortal.palette(AppAppearance::system)}};
        for (const auto& entry : looks) {
            const QString& look = entry.first;
            const QPalette& palette = entry.second;
            const bool dark = KitColors::isDark(palette);
            using Named = QList<QPair<QString, QColor>>;
            const Named windowGrounds{{"window", palette.color(QPalette::Window)},
                                      {"base", palette.color(QPalette::Base)},
                                      {"alternate", palette.color(QPalette::AlternateBase)},
                                      {"button", palette.color(QPalette::Button)}};
            const Named panelGrounds{{"panel", KitColors::panelBackground.resolve(dark)},
                                     {"card", KitColors::cardBackground.resolve(dark)}};
            const Named windowInks{{"text", palette.color(QPalette::WindowText)},
                                   {"secondary text", palette.color(QPalette::PlaceholderText)}};
            const Named panelInks{{"panel primary", KitColors::textPrimary.resolve(dark)},
                                  {"panel secondary", KitColors::textSecondary.resolve(dark)},
                                  {"panel muted", KitColors::textMuted.resolve(dark)},
                                  {"panel faint", KitColors::textFaint.resolve(dark)}};
            const Named statusInks{
                {"green text", KitColors::readableText(KitColors::statusGreen).resolve(dark)},
                {"orange text", KitColors::readableText(KitColors::statusOrange).resolve(dark)},
                {"red text", KitColors::readableText(KitColors::statusRed).resolve(dark)},
                {"warning text", KitColors::readableText(KitColors::systemOrange).resolve(dark)}};
            const auto rows = [&](const Named& inks, const Named& grounds) {
                for (const auto& [inkName, ink] : inks) {
                    for (const auto& [groundName, ground] : grounds) {
                        QTest::newRow(qPrintable(look + inkName + " on " + groundName))
                            << ink << ground << kText;
                    }
                }
            };
            // The windows' texts on the windows' grounds, the panel's on the panel's, and the
            // status colours' texts on both.
            rows(windowInks, windowGrounds);
            rows(panelInks, panelGrounds);
            rows(statusInks, windowGrounds + panelGrounds);
            QTest::newRow(qPrintable(look + "link on window"))
                << palette.color(QPalette::Link) << palette.color(QPalette::Window) << kText;
            QTest::newRow(qPrintable(look + "link on base"))
                << palette.color(QPalette::Link) << palette.color(QPalette::Base) << kText;
            QTest::newRow(qPrintable(look + "button text"))
                << palette.color(QPalette::ButtonText) << palette.color(QPalette::Button) << kText;
            QTest::newRow(qPrintable(look + "on the accent"))
                << palette.color(QPalette::HighlightedText) << palette.color(QPalette::Highlight)
                << kText;
            const ShownColours button = firstStartButton(palette);
            QTest::newRow(qPrintable(look + "first-start button"))
                << button.ink << button.ground << kText;
            // Measured as drawn: a tool's colour on a tint of itself.
            for (const QString& id : ToolIds::all()) {
                const ShownColours badge = shownPlanBadge(id, palette);
                QTest::newRow(qPrintable(look + "plan badge of " + id))
                    << badge.ink << badge.ground << kText;
            }
            // Small words as a screen shows them: at one device pixel per point their stems
            // are a blend of the ink and the ground.
            for (const int ratio : {1, 2}) {
                const QString scale = QStringLiteral(" at scale %1").arg(ratio);
                const ShownColours today = shownTodayFigure(palette, ratio);
                QTest::newRow(qPrintable(look + "token figures" + scale))
                    << today.ink << today.ground << kText;
                for (const bool chosen : {false, true}) {
                    const ShownColours caption = shownTileCaption(palette, chosen, ratio);
                    QTest::newRow(
                        qPrintable(look + (chosen ? "chosen " : "") + "tile caption" + scale))
                        << caption.ink << caption.ground << kText;
                }
            }
            const ShownColours track = shownOffSwitch(palette);
            QTest::newRow(qPrintable(look + "off switch track"))
                << track.ink << track.ground << kControl;
        }
        QTest::newRow("white on indigo") << QColor(Qt::white) << KitColors::accentIndigo << kText;
    }
    void textContrast() {
        QFETCH(QColor, ink);
        QFETCH(QColor, ground);
        QFETCH(double, least);
        // A see-through text shows as its blend with the ground.
        const double a = ink.alphaF();
        ink = QColor::fromRgbF(float(ink.redF() * a + ground.redF() * (1 - a)),
                               float(ink.greenF() * a + ground.greenF() * (1 - a)),
                               float(ink.blueF() * a + ground.blueF() * (1 - a)));
        const double ratio = KitColors::contrast(ink, ground);
        QVERIFY2(ratio >= least, qPrintable(QStringLiteral("%1 on %2: %3")
                                                .arg(ink.name(), ground.name())
                                                .arg(ratio, 0, 'f', 2)));
    }

    void contrastMeasure() {
        QCOMPARE(KitColors::contrast(Qt::black, Qt::white), 21.0);
        QCOMPARE(KitColors::contrast(Qt::white, Qt::white), 1.0);
        // A colour that reads already is kept; one that does not is shaded, its hue kept.
        const QColor ground(246, 246, 246);
        QCOMPARE(KitColors::readableOn(Qt::black, ground), QColor(Qt::black));
        const QColor orange = KitColors::readableOn(KitColors::systemOrange, ground);
        QVERIFY(KitColors::contrast(orange, ground) >= 4.5);
        QVERIFY(std::abs(orange.hslHue() - KitColors::systemOrange.hslHue()) <= 2);
        QVERIFY(KitColors::readableOn(KitColors::statusRed, QColor(30, 30, 32)).lightness() >
                KitColors::statusRed.lightness());
    }

    // One button look: a plain button is a light tile, a prominent one is filled with the
    // accent (its own accent where it names one), in both looks; scroll bars have no arrows and
    // a handle in the text colour, light on dark.
    void buttonsAndScrollBars_data() { addLookRows(); }
    void buttonsAndScrollBars() {
        QFETCH(bool, dark);
        KitStyle style;
        const QPalette palette = dark ? Palettes::dark() : Palettes::light();
        const auto tileColour = [&](QPushButton& button) {
            button.setStyle(&style);
            button.setPalette(palette);
            button.resize(140, 30);
            return button.grab().toImage().pixelColor(8, 15);
        };
        QPushButton plain(QStringLiteral("Check Now"));
        QCOMPARE(tileColour(plain).name(),
                 palette.color(dark ? QPalette::Button : QPalette::Base).name());
        QPushButton filled(QStringLiteral("Log In"));
        filled.setProperty("prominent", true);
        QCOMPARE(tileColour(filled).name(), palette.color(QPalette::Highlight).name());
        QPushButton indigo(QStringLiteral("Log in with claude.ai"));
        indigo.setProperty("prominent", true);
        indigo.setProperty("accent", KitColors::accentIndigo);
        QCOMPARE(tileColour(indigo).name(), KitColors::accentIndigo.name());

        QScrollBar bar(Qt::Vertical);
        bar.setStyle(&style);
        bar.setPalette(palette);
        bar.setRange(0, 100);
        bar.setPageStep(100);
        bar.resize(style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, nullptr), 200);
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = 0;
        option.maximum = 100;
        option.pageStep = 100;
        option.sliderPosition = 0;
        QVERIFY(
            style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar)
                .isEmpty());
        const QRect handle =
            style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        QCOMPARE(handle.top(), 0);
        QCOMPARE(handle.height(), 100);  // half the bar for half the content
        QImage shot(bar.size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(palette.color(QPalette::Window));
        bar.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor inHandle = shot.pixelColor(handle.center());
        const QColor window = palette.color(QPalette::Window);
        QVERIFY(dark ? inHandle.lightness() > window.lightness() + 20
                     : inHandle.lightness() < window.lightness() - 20);
    }

    // Every window's icon is the mark, at the sizes desktops ask for.
    void appIcon() {
        const QIcon icon = BrandArt::appIcon();
        const QList<QSize> sizes = icon.availableSizes();
        QVERIFY(sizes.contains(QSize(16, 16)));
        QVERIFY(sizes.contains(QSize(256, 256)));
        const QImage image = icon.pixmap(64, 64).toImage();
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);     // outside the rounded tile
        QCOMPARE(qAlpha(image.pixel(32, 6)), 255);  // the tile
        // The first bar's colour at its start.
        QVERIFY(near(image.pixelColor(24, 20), BrandArt::bars()[0].colour, 30));
    }

    void toolImages() {
        for (const QString& id : {"claude", "codex", "gemini", "grok", "cursor"}) {
            const std::optional<QImage> image = ToolImages::toolImage(id);
            QVERIFY2(image && !image->isNull(), qPrintable(id));
            QCOMPARE(image->width(), image->height());
        }
        QVERIFY(!ToolImages::toolImage("mystery"));
        QVERIFY(!ToolImages::toolImage("Claude"));
    }

    void toolImageNames() {
        QCOMPARE(ToolImages::name(QStringLiteral("claude")),
                 std::optional<QString>(QStringLiteral("app-claude-code")));
        QCOMPARE(ToolImages::name(QStringLiteral("gemini")),
                 std::optional<QString>(QStringLiteral("app-antigravity")));
        QCOMPARE(ToolImages::name(QStringLiteral("other")), std::nullopt);
    }

    // Off, the card draws nothing; on, its shadow comes from one cached image per shape.
    void panelCard() {
        QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            PanelCard::paintBehind(painter, QRectF(10, 10, 100, 60), 14, false, false);
            PanelCard::paintAbove(painter, QRectF(10, 10, 100, 60), 14, false, false);
        }
        QCOMPARE(inked(image), 0);
        {
            QPainter painter(&image);
            PanelCard::paintBehind(painter, QRectF(10, 10, 100, 60), 14, true);
            PanelCard::paintAbove(painter, QRectF(10, 10, 100, 60), 14, true);
        }
        QVERIFY(near(image.pixelColor(60, 40), KitColors::cardBackground.resolve(true), 2));
        QVERIFY(qAlpha(image.pixel(60, 73)) > 0);  // the shadow under the card
        QCOMPARE(qAlpha(image.pixel(60, 4)), 0);   // none far above it
        const int made = PanelCard::shadowSourcesMade();
        {
            QPainter painter(&image);
            PanelCard::paintBehind(painter, QRectF(0, 0, 50, 50), 14, true);
        }
        QCOMPARE(PanelCard::shadowSourcesMade(), made);
    }

    // A ring's glow lies around the ring in the glow's colour: not a dark disc inside it.
    void ringGlow() {
        QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QColor green = KitColors::statusGreen;
        green.setAlphaF(0.7f);
        {
            QPainter painter(&image);
            PanelCard::paintRingGlow(painter, QRectF(30, 30, 60, 60), 6, green, 10);
        }
        const QColor onLine = image.pixelColor(60, 33);
        QVERIFY(onLine.alpha() > 60);
        QVERIFY(near(QColor(onLine.rgb()), KitColors::statusGreen, 3));
        QVERIFY(qAlpha(image.pixel(60, 24)) > 0);  // outside the ring
        QVERIFY(qAlpha(image.pixel(60, 42)) > 0);  // inside, near the line
        QCOMPARE(qAlpha(image.pixel(60, 60)), 0);  // the middle stays clear
        QCOMPARE(qAlpha(image.pixel(2, 2)), 0);    // and the far corners
    }

    void curves() {
        QCOMPARE(Motion::easeInOut().valueForProgress(0.5), 0.5);
        QVERIFY(Motion::easeInOut().valueForProgress(0.25) < 0.25);
        QVERIFY(Motion::easeOut().valueForProgress(0.25) > 0.25);
        QCOMPARE(Motion::kDefaultMs, 350);
        // Damping 1 settles without overshoot; a lighter one overshoots.
        const QEasingCurve spring = Motion::spring(0.25, 1);
        double highest = 0;
        double previous = 0;
        for (int i = 0; i <= 100; ++i) {
            const double value = spring.valueForProgress(i / 100.0);
            QVERIFY(value >= previous - 1e-9);
            previous = value;
            highest = std::max(highest, value);
        }
        QCOMPARE(spring.valueForProgress(1), 1.0);
        QVERIFY(highest <= 1.0);
        QVERIFY(Motion::springMs(0.25, 1) > 250 && Motion::springMs(0.25, 1) < 600);
        QVERIFY(Motion::springPosition(0.5, 0.3, 0.25) > 1.0);
        // Two springs at once keep their own parameters.
        const QEasingCurve bouncy = Motion::spring(0.5, 0.3);
        QVERIFY(spring.valueForProgress(0.5) != bouncy.valueForProgress(0.5));
        QCOMPARE(Motion::spring(0.25, 1).valueForProgress(0.3), spring.valueForProgress(0.3));
    }

    // The desktop's setting at start, then each change it announces. Runs before any table
    // here wraps a value in a QDBusVariant, as the application starts.
    void reducedMotionFollowsThePortal() {
        FakeSettingsPortal portal;
        QVERIFY(portal.serving());
        const QString appearance = QStringLiteral("org.freedesktop.appearance");
        const QString key = QStringLiteral("reduced-motion");
        portal.set(appearance, key, 1u);
        ReducedMotion motion(QDBusConnection::sessionBus());
        QTRY_VERIFY(motion.reduced());
        portal.change(appearance, key, 0u);
        QTRY_VERIFY(!motion.reduced());
    }

    void reducedMotion_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("says");  // -1 nothing, 0 motion, 1 reduced
        const QString portal = "org.freedesktop.appearance";
        const QString gnome = "org.gnome.desktop.interface";
        const QString kde = "org.kde.kdeglobals.KDE";
        QTest::newRow("portal reduced") << portal << "reduced-motion" << QVariant(1u) << 1;
        QTest::newRow("portal none") << portal << "reduced-motion" << QVariant(0u) << 0;
        QTest::newRow("portal wrapped")
            << portal << "reduced-motion"
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))) << 1;
        QTest::newRow("portal wrong kind") << portal << "reduced-motion" << QVariant("1") << -1;
        QTest::newRow("gnome off") << gnome << "enable-animations" << QVariant(false) << 1;
        QTest::newRow("gnome on") << gnome << "enable-animations" << QVariant(true) << 0;
        QTest::newRow("kde zero") << kde << "AnimationDurationFactor" << QVariant(0.0) << 1;
        QTest::newRow("kde text zero") << kde << "AnimationDurationFactor" << QVariant("0") << 1;
        QTest::newRow("kde slow") << kde << "AnimationDurationFactor" << QVariant(0.5) << 0;
        QTest::newRow("colour scheme") << portal << "color-scheme" << QVariant(1u) << -1;
    }
    void reducedMotion() {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, says);
        const std::optional<bool> got = ReducedMotion::fromSetting(group, key, value);
        QCOMPARE(got ? int(*got) : -1, says);
    }

    // Without a session bus motion stays on.
    void reducedMotionWithoutABus() {
        ReducedMotion motion(QDBusConnection(QStringLiteral("none")));
        QVERIFY(!motion.reduced());
    }
};

QTEST_MAIN(DrawingKitTest)
#include "tst_drawingkit.moc"
