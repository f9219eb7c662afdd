#include "StoreTestKit.h"
#include "ui/kit/KitColors.h"
#include "ui/menubar/MenuBarRings.h"
#include "ui/menubar/StatusHostingView.h"
#include "ui/menubar/StatusLabel.h"
#include "ui/menubar/TrayIconArt.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

using Item = UsageStore::MenuItem;
using S = MenuBarStyle;

MenuItems items(std::initializer_list<Item> list) {
    return MenuItems(list);
}

bool near(const QColor& a, const QColor& b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Counts opaque pixels close to `colour`.
int pixelsLike(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.alpha() > 200 && near(c, colour) ? 1 : 0;
        }
    }
    return count;
}

bool hasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                return true;
            }
        }
    }
    return false;
}

QImage icon(const MenuItems& list, MenuBarStyle style, const LabelLook& look = {}) {
    return TrayIconArt::icon(list, style, look, 64);
}

}  // namespace

class MenuBarLabelTest : public QObject {
    Q_OBJECT

private slots:
    // What each style puts in the tray: the icon holds the ring of the number nearest its
    // limit (whatever the style puts first, and even past the rings a wide label would show),
    // with that number, red and blinking when critical; the words say whose each number is.
    void perStyle_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<MenuItems>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shown");  // the item whose ring and number the icon holds
        QTest::addColumn<bool>("critical");
        using S = MenuBarStyle;
        const MenuItems secondCritical = items({{"claude", 42}, {"codex", 95}});
        QTest::newRow("one tool, week critical")
            << int(S::oneTool) << items({{"claude", 42}, {"claude#week", 95}}) << "C 42% W 95%" << 1
            << true;
        QTest::newRow("rings + %, second tool critical")
            << int(S::ringsAndPercent)
            << items({{"claude", 42}, {"claude#week", 18}, {"codex", 95}}) << "C 42% W 18% · Cx 95%"
            << 2 << true;
        QTest::newRow("% only, second tool critical")
            << int(S::percentOnly) << secondCritical << "C 42% · Cx 95%" << 1 << true;
        QTest::newRow("one ring, second tool critical")
            << int(S::combined) << secondCritical << "Cx 95%" << 1 << true;
        QTest::newRow("activity, second tool critical")
            << int(S::activity) << secondCritical << "Cx 95%" << 1 << true;
        QTest::newRow("rings only, fifth tool critical")
            << int(S::ringsOnly)
            << items({{"claude", 42}, {"codex", 60}, {"grok", 80}, {"gemini", 50}, {"cursor", 95}})
            << "" << 4 << true;
        QTest::newRow("rings + %, nothing critical")
            << int(S::ringsAndPercent) << items({{"claude", 42}, {"codex", 60}}) << "C 42% · Cx 60%"
            << 1 << false;
        QTest::newRow("one tool, session higher")
            << int(S::oneTool) << items({{"codex", 70}, {"codex#week", 30}}) << "Cx 70% W 30%" << 0
            << false;
        QTest::newRow("tie, the first")
            << int(S::percentOnly) << items({{"claude", 60}, {"codex", 60}}) << "C 60% · Cx 60%"
            << 0 << false;
        QTest::newRow("unknown tool")
            << int(S::ringsAndPercent) << items({{"mystery", 50}}) << "50%" << 0 << false;
    }
    void perStyle() {
        QFETCH(int, style);
        QFETCH(MenuItems, list);
        QFETCH(QString, text);
        QFETCH(int, shown);
        QFETCH(bool, critical);
        const auto s = MenuBarStyle(style);
        QCOMPARE(TrayIconArt::text(list, s, {}), text);
        QCOMPARE(TrayIconArt::shownItems(list, s), QList<int>{shown});
        QCOMPARE(TrayIconArt::blinks(list, s, {}), critical);
        const QImage image = icon(list, s);
        QCOMPARE(image.size(), QSize(64, 64));
        const QColor ring =
            critical ? KitColors::systemRed : TrayIconArt::ringColor(list, s, shown);
        QVERIFY(pixelsLike(image, ring) > 10);
        for (int i = 0; i < list.size(); ++i) {
            const QColor other = KitColors::toolRingColor(UsageStore::baseToolID(list[i].key));
            if (i != shown && !near(other, ring)) {
                QVERIFY2(pixelsLike(image, other) == 0, qPrintable(list[i].key));
            }
        }
        // Exactly that ring with its number: the same picture as that item alone.
        if (s != S::oneTool || shown == 0) {
            QCOMPARE(image, icon({list[shown]}, s));
        }
        // Never an empty picture, and "AI" with nothing to show.
        QVERIFY(pixelsLike(icon({}, s), LabelLook().primary) > 20);
        QCOMPARE(TrayIconArt::text({}, s, {}), QString());
    }

    // The digits read on a light panel and on a dark one alike: the ground under them is dark
    // whatever lies behind the icon, and they are light.
    void digitsOnTheirOwnGround() {
        const QImage image = icon(items({{"claude", 42}}), MenuBarStyle::percentOnly);
        for (const QColor& panel : {QColor(Qt::white), QColor(40, 40, 44)}) {
            QImage onPanel(image.size(), QImage::Format_ARGB32_Premultiplied);
            onPanel.fill(panel);
            QPainter painter(&onPanel);
            painter.drawImage(0, 0, image);
            painter.end();
            // The middle of the icon, where the digits are: dark ground and light ink only.
            int light = 0;
            int dark = 0;
            for (int y = 24; y < 40; ++y) {
                for (int x = 16; x < 48; ++x) {
                    const int lightness = onPanel.pixelColor(x, y).lightness();
                    light += lightness > 200 ? 1 : 0;
                    dark += lightness < 60 ? 1 : 0;
                }
            }
            QVERIFY(light > 40);
            QVERIFY(dark > 150);
        }
    }

    // The first of equal largest values wins; a value that is not a number never does.
    void largest_data() {
        QTest::addColumn<MenuItems>("list");
        QTest::addColumn<int>("index");
        QTest::newRow("tie") << items({{"claude", 60}, {"codex", 60}}) << 0;
        QTest::newRow("later larger") << items({{"claude", 10}, {"codex", 60}}) << 1;
        QTest::newRow("nan first") << items({{"claude", std::nan("")}, {"codex", 5}}) << 1;
        QTest::newRow("huge") << items({{"claude", 5}, {"codex", 1e300}}) << 1;
        QTest::newRow("only nan") << items({{"claude", std::nan("")}}) << -1;
    }
    void largest() {
        QFETCH(MenuItems, list);
        QFETCH(int, index);
        QCOMPARE(largestItem(list).value_or(-1), index);
    }

    void fills_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<bool>("left");
        QTest::addColumn<double>("ring");
        QTest::addColumn<double>("activity");
        QTest::newRow("1 % gets the minimum arc") << 1.0 << false << 0.05 << 0.06;
        QTest::newRow("0 % track only") << 0.0 << false << 0.0 << 0.0;
        QTest::newRow("negative") << -5.0 << false << 0.0 << 0.0;
        QTest::newRow("over 100") << 150.0 << false << 1.0 << 1.0;
        QTest::newRow("80 % used, shown left") << 80.0 << true << 0.2 << 0.8;
        QTest::newRow("not a number") << std::nan("") << false << 0.0 << 0.0;
        QTest::newRow("not a number, left") << std::nan("") << true << 0.0 << 0.0;
    }
    void fills() {
        QFETCH(double, percent);
        QFETCH(bool, left);
        QFETCH(double, ring);
        QFETCH(double, activity);
        QVERIFY(std::abs(PulsingRing::fillFraction(percent, left) - ring) < 1e-9);
        QVERIFY(std::abs(ActivityRingsIcon::fillFraction(percent) - activity) < 1e-9);
    }

    void activityFrames() {
        QCOMPARE(ActivityRingsIcon::lineWidth(3), 2.4);
        QCOMPARE(ActivityRingsIcon::lineWidth(2), 2.8);
        QVERIFY(std::abs(ActivityRingsIcon::ringSide(0, 2) - 15.2) < 1e-9);
        QVERIFY(std::abs(ActivityRingsIcon::ringSide(1, 2) - 8.7) < 1e-9);
    }

    // Critical by the share used, at the level the settings give: 90 when unset, zero,
    // negative or not a number; red and blinking in the tray, whatever the style.
    void critical_data() {
        QTest::addColumn<QJsonValue>("setting");
        QTest::addColumn<double>("percent");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("critical");
        QTest::newRow("unset, 90") << QJsonValue() << 90.0 << false << true;
        QTest::newRow("unset, 89.9") << QJsonValue() << 89.9 << false << false;
        QTest::newRow("75, 75") << QJsonValue(75) << 75.0 << false << true;
        QTest::newRow("75, 74.9") << QJsonValue(75) << 74.9 << false << false;
        QTest::newRow("zero means 90") << QJsonValue(0) << 80.0 << false << false;
        QTest::newRow("negative means 90") << QJsonValue(-3) << 90.0 << false << true;
        QTest::newRow("text means 90") << QJsonValue("50") << 60.0 << false << false;
        QTest::newRow("shown left, still by use") << QJsonValue(70) << 80.0 << true << true;
        QTest::newRow("not a number") << QJsonValue() << std::nan("") << false << false;
    }
    void critical() {
        QFETCH(QJsonValue, setting);
        QFETCH(double, percent);
        QFETCH(bool, left);
        QFETCH(bool, critical);
        Defaults defaults;
        Defaults group;
        if (!setting.isNull()) {
            defaults.setRaw(QStringLiteral("alertCriticalLevel"), setting);
        }
        group.setBoolean(QStringLiteral("dashShowLeft"), left);
        const LabelLook look = LabelLook::fromSettings(defaults, group);
        QCOMPARE(look.isCritical(percent), critical);
        const MenuItems one = items({{"codex", percent}});
        QCOMPARE(TrayIconArt::blinks(one, MenuBarStyle::oneTool, look), critical);
        QCOMPARE(TrayIconArt::blinks(one, MenuBarStyle::activity, look), critical);
        const QImage image = icon(one, MenuBarStyle::oneTool, look);
        QCOMPARE(pixelsLike(image, KitColors::systemRed) > 10, critical);
        QCOMPARE(pixelsLike(image, KitColors::toolRingColor("codex")) > 10,
                 !critical && PulsingRing::fillFraction(percent, left) > 0);
    }

    // The label on a store: its words, the images for the tray, and a blink timer only while
    // a shown value is critical, stepping the opacity 1 → 0.25 → 1 over 1.4 s.
    void onTheStore() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        store.setMenuBarStyle(MenuBarStyle::oneTool);
        StatusHostingView host(store);
        StatusLabel& label = host.label();
        QCOMPARE(label.text(), QStringLiteral("AI"));
        QCOMPARE(label.trayText(), QString());
        QVERIFY(!label.blinking());

        // Only the sizes hosts draw: every one more is fetched again at each blink step.
        QList<QSize> sizes;
        for (const QImage& image : host.images()) {
            sizes.append(image.size());
        }
        QCOMPARE(sizes, (QList<QSize>{{16, 16}, {22, 22}, {32, 32}, {44, 44}}));
        QVERIFY(host.changedImages());
        QVERIFY(!host.changedImages());  // nothing changed, nothing new for the tray

        StoreTestKit::setLimits(
            store, "claude",
            {StoreTestKit::bar("five_hour", 41.5), StoreTestKit::bar("seven_day", 9)});
        QCOMPARE(label.trayText(), QStringLiteral("C 42% W 9%"));
        QVERIFY(host.changedImages());
        QVERIFY(!label.blinking());

        QSignalSpy frames(&label, &StatusLabel::needsDisplay);
        StoreTestKit::setLimits(
            store, "claude",
            {StoreTestKit::bar("five_hour", 95), StoreTestKit::bar("seven_day", 9)});
        QVERIFY(label.blinking());
        QVERIFY(host.changedImages());
        QCOMPARE(label.blinkOpacity(), 1.0);
        frames.clear();
        label.blink().animation().setCurrentTime(LabelBlink::kHalfMs);
        QVERIFY(std::abs(label.blinkOpacity() - 0.25) < 1e-6);
        QCOMPARE(frames.size(), 1);
        // A dimmed frame is a new picture; the same frame again is not.
        QVERIFY(host.changedImages());
        QVERIFY(!host.changedImages());
        label.blink().animation().setCurrentTime(LabelBlink::kHalfMs / 2);
        QVERIFY(std::abs(label.blinkOpacity() - 0.625) < 1e-6);  // eased: half-way at half time

        StoreTestKit::setLimits(store, "claude", {StoreTestKit::bar("five_hour", 50)});
        QVERIFY(!label.blinking());
        QCOMPARE(label.blinkOpacity(), 1.0);

        // A critical level of 40 from the settings makes the same value critical again.
        kit.world.defaults->setNumber(QStringLiteral("alertCriticalLevel"), 40);
        StoreTestKit::setLimits(store, "claude", {StoreTestKit::bar("five_hour", 50.5)});
        QVERIFY(label.blinking());
        // The full wide label still draws, wider than its height.
        QVERIFY(label.render(22).width() > 22);
    }

    // The blink runs on the store's clock in four steps a cycle of 1.4 s: half-way, a quarter,
    // half-way, full, each a new picture for the tray; the steps at the curve's slow ends, which
    // the eye can't tell, are left out. A calm label leaves no timer behind.
    void blinkSteps() {
        StoreTestKit kit;
        UsageStore& store = kit.start();
        store.setMenuBarStyle(MenuBarStyle::oneTool);
        StatusHostingView host(store);
        StatusLabel& label = host.label();
        StoreTestKit::setLimits(store, "claude", {StoreTestKit::bar("five_hour", 95)});
        QVERIFY(label.blinking());
        QVERIFY(host.changedImages());

        QList<int> opacities;  // in thousandths, one per frame
        int newPictures = 0;
        connect(&label, &StatusLabel::needsDisplay, this, [&] {
            opacities.append(int(std::lround(label.blinkOpacity() * 1000)));
            newPictures += host.changedImages() ? 1 : 0;
        });
        kit.world.clock.advance(2 * 2 * LabelBlink::kHalfMs / 1000.0);
        QCOMPARE(opacities, (QList<int>{625, 250, 625, 1000, 625, 250, 625, 1000}));
        QCOMPARE(newPictures, opacities.size());

        StoreTestKit::setLimits(store, "claude", {StoreTestKit::bar("five_hour", 50)});
        QVERIFY(!label.blinking());
        opacities.clear();
        kit.world.clock.advance(2 * LabelBlink::kHalfMs / 1000.0);
        QVERIFY(opacities.isEmpty());

        FakeClock clock;
        LabelBlink blink(clock);
        blink.setActive(true);
        QCOMPARE(clock.pending(), 1);
        blink.setActive(false);
        clock.advance(2 * LabelBlink::kHalfMs / 1000.0);
        QCOMPARE(clock.pending(), 0);
    }

    // Zero or twenty items, huge and negative values: pictures and words without fault.
    void badInput() {
        MenuItems many;
        for (int i = 0; i < 20; ++i) {
            many.append({i % 2 ? QStringLiteral("claude#week") : QStringLiteral("x%1").arg(i),
                         i % 3 ? 1e300 : -5});
        }
        for (MenuBarStyle style : SettingsEnums::allMenuBarStyles()) {
            for (const MenuItems& list : {MenuItems{}, many}) {
                for (int pixels : TrayIconArt::kSizes) {
                    QCOMPARE(TrayIconArt::icon(list, style, {}, pixels).width(), pixels);
                }
                const QSizeF size = MenuBarRings::size(list, style, {});
                QVERIFY(size.width() > 0 && std::isfinite(size.width()));
                QImage image(int(size.width()) + 1, 18, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&image);
                MenuBarRings::paint(painter, QPointF(), list, style, {});
            }
        }
        QCOMPARE(TrayIconArt::text(items({{"claude", 1e300}, {"codex", -5}}),
                                   MenuBarStyle::ringsAndPercent, {}),
                 QStringLiteral("C –% · Cx -5%"));
        QCOMPARE(TrayIconArt::guide(QStringLiteral("W 7% –%")), QStringLiteral("W 100% 100%"));
    }

    // The label reads "AI" until a tool has numbers, then the menu bar's percentages, as used or
    // as left by the shared display setting.
    void statusLabel() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        store.setMenuBarStyle(MenuBarStyle::ringsAndPercent);
        StatusHostingView host(store);
        QCOMPARE(host.label().text(), QStringLiteral("AI"));
        QVERIFY(hasInk(host.label().render(22)));

        QSignalSpy redraw(&host.label(), &StatusLabel::needsDisplay);
        StoreTestKit::setLimits(
            store, QStringLiteral("claude"),
            {StoreTestKit::bar("five_hour", 41.5), StoreTestKit::bar("seven_day", 9)});
        StoreTestKit::setLimits(store, QStringLiteral("codex"), {StoreTestKit::bar("primary", 7)});
        QVERIFY(!redraw.isEmpty());
        QCOMPARE(host.label().text(), QStringLiteral("C 42% · Cx 7%"));
        kit.world.groupDefaults->setBoolean(QStringLiteral("dashShowLeft"), true);
        QCOMPARE(host.label().text(), QStringLiteral("C 59% · Cx 93%"));

        const QList<QImage> images = host.images();
        QCOMPARE(images.size(), std::size(StatusHostingView::kHeights));
        for (int i = 0; i < images.size(); ++i) {
            QCOMPARE(images[i].height(), StatusHostingView::kHeights[i]);
            QVERIFY(images[i].width() >= images[i].height());
        }
        QCOMPARE(host.fittingWidth(), images[1].width());
    }
};

QTEST_MAIN(MenuBarLabelTest)
#include "tst_menubarlabel.moc"
