#include "CheckAnnouncements.h"
#include "KeyboardWalk.h"
#include "LookRows.h"
#include "PanelHarness.h"
#include "ShownContrast.h"
#include "ShownToolTip.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconButton.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/SymbolView.h"
#include "ui/panel/BestToolHeadline.h"
#include "ui/panel/CardArea.h"
#include "ui/panel/LimitBarRow.h"
#include "ui/panel/OverviewRings.h"
#include "ui/panel/Palettes.h"
#include "ui/panel/PanelFooter.h"
#include "ui/panel/PanelHeader.h"
#include "ui/panel/PanelLabel.h"
#include "ui/panel/PanelWindow.h"
#include "ui/panel/PausedCard.h"
#include "ui/panel/ProviderCard.h"
#include "ui/panel/RemoteNoticeBanner.h"
#include "ui/panel/UpdatePill.h"
#include "ui/panel/WebLoginCard.h"
#include "ui/settings/SettingsWindow.h"

#include <QAccessible>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QtTest>

namespace {

const QString kClaude = QStringLiteral("claude");
const QString kCodex = QStringLiteral("codex");
const QString kGrok = QStringLiteral("grok");

LimitBar bar(const QString& id, double percent, std::optional<QDateTime> resetsAt = {}) {
    return StoreTestKit::bar(id, percent, resetsAt);
}

// Claude at 41.7 % with two bars, Codex at 80 % with one, Grok at 12 % with four bars (a tall
// card).
void threeTools(UsageStore& store) {
    StoreTestKit::setLimits(store, kClaude, {bar("five_hour", 41.7), bar("seven_day", 10)});
    StoreTestKit::setLimits(store, kCodex, {bar("primary", 80)});
    StoreTestKit::setLimits(store, kGrok, {bar("a", 12), bar("b", 3), bar("c", 4), bar("d", 5)});
}

// The contrast of `area` of `widget` as it shows, said with its colours when it fails.
QString shownReport(QWidget& widget, const QRect& area) {
    const ShownColours shown = shownColours(shownImage(widget, area));
    return QStringLiteral("%1 on %2: %3")
        .arg(shown.ink.name(), shown.ground.name())
        .arg(shown.contrast(), 0, 'f', 2);
}

bool reads(QWidget& widget, const QRect& area) {
    return shownContrast(shownImage(widget, area)) >= 4.5;
}

// The three lines of a bar row: the label (left), the amount (right) and the caption under the
// bar. The bar is the band that one colour crosses from edge to edge.
QList<QRect> rowLines(QWidget& row) {
    const QImage image = shownImage(row);
    const double ratio = image.devicePixelRatio();
    const QColor ground = shownColours(image).ground;
    int barTop = -1;
    int barBottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        int inked = 0;
        for (int x = 0; x < image.width(); ++x) {
            inked += QColor::fromRgb(image.pixel(x, y)) != ground ? 1 : 0;
        }
        if (inked > image.width() * 9 / 10) {
            barTop = barTop < 0 ? y : barTop;
            barBottom = y;
        }
    }
    const int width = row.width();
    const int top = int(barTop / ratio);
    const int below = int(barBottom / ratio) + 2;
    return {QRect(0, 0, width * 6 / 10, top), QRect(width * 7 / 10, 0, width * 3 / 10, top),
            QRect(0, below, width, row.height() - below)};
}

QString accessibleName(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

void hover(QWidget* widget, bool enter) {
    if (enter) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// The panel in its window, open and active, with Claude, Codex and Grok and an update known.
struct KeyboardPanel {
    KeyboardPanel() : content(*h.content) {
        threeTools(h.store);
        h.updater.set(QStringLiteral("2.1"), false);
        window.setContent(h.content.release());
        h.store.addPanelOpen();
        window.showNear(std::nullopt);
        [this] {
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }();
        h.settle();
    }

    PanelHarness h;
    MenuContent& content;
    PanelWindow window;
};

// Whether the window looks different around `control` while it has the focus: the mark a
// keyboard user follows, inside the control or just outside it.
bool showsMarkAround(QWidget& control) {
    QWidget& window = *control.window();
    const QRect around =
        QRect(control.mapTo(&window, QPoint(0, 0)), control.size()).adjusted(-4, -4, 4, 4);
    control.clearFocus();
    const QImage without = window.grab(around).toImage();
    control.setFocus(Qt::TabFocusReason);
    const QImage with = window.grab(around).toImage();
    return control.hasFocus() && with != without;
}

}  // namespace

class MenuContentTest : public QObject {
    Q_OBJECT

private slots:
    // The application's own style, as the panel always has it (it draws the buttons' focus).
    void initTestCase() { KitStyle::install(); }

    // The highest tool's card shows; a click on a ring chooses another; a paused tool's card is
    // the paused card, whose Resume resumes only that tool.
    void cardsFollowTheChoice() {
        PanelHarness h;
        threeTools(h.store);
        h.open();
        h.settle();
        QCOMPARE(h.content->shownTools(), (QStringList{kClaude, kCodex, kGrok}));
        QCOMPARE(h.content->displayedTool(), kCodex);
        QCOMPARE(h.content->card(), PanelChoice::Card::provider);
        QCOMPARE(h.content->providerCard().rows().size(), 1);
        QCOMPARE(h.content->headline().text(), QStringLiteral("Use Grok next — 88% left"));

        QTest::mouseClick(h.content->rings().tile(kClaude), Qt::LeftButton);
        QCOMPARE(h.content->displayedTool(), kClaude);
        QCOMPARE(h.content->viewState().selectedTool, kClaude);

        h.store.setPaused(QStringLiteral("cursor"), true);
        h.store.setPaused(kClaude, true);
        QTRY_COMPARE(h.content->card(), PanelChoice::Card::paused);
        QCOMPARE(h.content->pausedCard().tool(), kClaude);
        QTest::mouseClick(&h.content->pausedCard().button(), Qt::LeftButton);
        QCOMPARE(h.store.pausedTools(), QSet<QString>{QStringLiteral("cursor")});
        QTRY_COMPARE(h.content->card(), PanelChoice::Card::provider);

        // A chosen tool that goes away falls back to the highest, and comes back with it.
        h.store.setHiddenTools({kClaude});
        QTRY_COMPARE(h.content->displayedTool(), kCodex);
        QCOMPARE(h.content->viewState().selectedTool, kClaude);
        h.store.setHiddenTools({});
        QTRY_VERIFY(!h.store.refreshing());
        StoreTestKit::setLimits(h.store, kClaude, {bar("five_hour", 5)});
        QTRY_COMPARE(h.content->displayedTool(), kClaude);
    }

    void slide_data() {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("slide") << false;
        QTest::newRow("reduced motion: fade") << true;
    }

    // A choice later in the order slides forward, an earlier one back; pictures of both cards
    // move (or only fade) and the live card shows at the end.
    void slide() {
        QFETCH(bool, reduced);
        PanelHarness h;
        h.content->setReducedMotion(reduced);
        threeTools(h.store);
        h.open();
        h.settle();
        CardArea& area = h.content->cardArea();

        QTest::mouseClick(h.content->rings().tile(kGrok), Qt::LeftButton);
        QVERIFY(area.transitioning());
        QCOMPARE(area.fadesOnly(), reduced);
        QVERIFY(h.content->viewState().slidesForward);
        QVERIFY(!area.outgoing().isNull());
        QVERIFY(!area.incoming().isNull());
        // The area holds the taller of the two cards while they cross.
        QVERIFY(area.minimumHeight() >= area.incoming().deviceIndependentSize().height());
        QVariantAnimation& slide = area.transitionAnimation();
        slide.setCurrentTime(slide.duration() / 2);
        QVERIFY(area.transitionProgress() > 0.2 && area.transitionProgress() < 1.2);
        slide.setCurrentTime(slide.duration());
        QVERIFY(!area.transitioning());
        QCOMPARE(h.content->providerCard().nameLabel().text(), QStringLiteral("Grok"));

        QTest::mouseClick(h.content->rings().tile(kClaude), Qt::LeftButton);
        QVERIFY(!h.content->viewState().slidesForward);
        // A store change mid-slide refills the live card under the pictures.
        StoreTestKit::setLimits(h.store, kClaude, {bar("five_hour", 55)});
        h.settle();
        slide.setCurrentTime(slide.duration());
        QCOMPARE(h.content->providerCard().rows().constFirst()->amountText(),
                 QStringLiteral("55%"));
    }

    // After a switch to a shorter card the area keeps the taller height for 0.45 s (virtual
    // time), then settles to the new card.
    void heightHold() {
        PanelHarness h;
        threeTools(h.store);
        h.open();
        h.settle();
        CardArea& area = h.content->cardArea();
        QTest::mouseClick(h.content->rings().tile(kGrok), Qt::LeftButton);
        area.transitionAnimation().setCurrentTime(area.transitionAnimation().duration());
        h.kit.world.clock.advance(0.5);
        if (area.releaseAnimation().state() == QAbstractAnimation::Running) {
            area.releaseAnimation().setCurrentTime(area.releaseAnimation().duration());
        }
        const double tall = area.detailHeight();

        QTest::mouseClick(h.content->rings().tile(kCodex), Qt::LeftButton);
        area.transitionAnimation().setCurrentTime(area.transitionAnimation().duration());
        QCOMPARE(area.detailHeight(), tall);
        h.kit.world.clock.advance(0.44);
        QCOMPARE(area.minimumHeight(), int(std::ceil(tall)));
        h.kit.world.clock.advance(0.02);
        QCOMPARE(area.releaseAnimation().state(), QAbstractAnimation::Running);
        area.releaseAnimation().setCurrentTime(area.releaseAnimation().duration());
        QVERIFY(area.detailHeight() < tall);
        QCOMPARE(area.minimumHeight(), int(std::ceil(area.detailHeight())));
    }

    // In the one-tool menu-bar style each opening chooses the tool the menu bar shows.
    void oneToolStyleSelectsTheFocusedTool() {
        PanelHarness h;
        threeTools(h.store);
        h.store.setMenuBarStyle(MenuBarStyle::oneTool);
        h.store.setFocusedTool(kGrok);
        h.open();
        h.settle();
        QCOMPARE(h.content->viewState().selectedTool, kGrok);
        QCOMPARE(h.content->displayedTool(), kGrok);
        h.content->select(kClaude);
        h.content->hide();
        h.open();
        h.settle();
        QCOMPARE(h.content->displayedTool(), kGrok);
    }

    // The rings fill from empty at each opening, stepped here by hand; with reduced motion they
    // are full at once. A late leave of one tile does not clear the hover of the next.
    void ringsFillAndHover() {
        PanelHarness h;
        threeTools(h.store);
        h.open();
        OverviewRings& rings = h.content->rings();
        QTRY_COMPARE(rings.fillAnimation().state(), QAbstractAnimation::Running);
        rings.fillAnimation().setCurrentTime(0);
        QCOMPARE(rings.progress(), 0.0);
        rings.fillAnimation().setCurrentTime(350);
        QVERIFY(rings.progress() > 0.5 && rings.progress() < 1);
        rings.fillAnimation().setCurrentTime(700);
        QCOMPARE(rings.progress(), 1.0);

        RingTile* claude = rings.tile(kClaude);
        RingTile* codex = rings.tile(kCodex);
        hover(claude, true);
        hover(codex, true);
        hover(claude, false);
        QCOMPARE(rings.hovered(), kCodex);
        hover(codex, false);
        QVERIFY(!rings.hovered());

        h.content->setReducedMotion(true);
        h.content->hide();
        h.open();
        QCOMPARE(rings.progress(), 1.0);
        hover(codex, true);
        QCOMPARE(codex->hoverAmount(), 1.0);
    }

    // Numbers that may be out of date are faded, in their ring and on their card, but their
    // words still read at 4.5:1: on the chosen tile and the card, and on a tile not chosen.
    void staleNumbersRead_data() { addLookRows(); }
    void staleNumbersRead() {
        QFETCH(bool, dark);
        PanelHarness h;
        const QDateTime now = h.kit.world.clock.now();
        StoreTestKit::setLimits(h.store, kClaude, {bar("five_hour", 41.7, now.addSecs(3600))});
        StoreTestKit::setLimits(h.store, kCodex, {bar("primary", 63, now.addSecs(40 * 60))},
                                QStringLiteral("Server error 502"));
        h.store.setLastSuccess(
            {{kCodex, now.addSecs(-(2 * 3600 + 15 * 60))}, {kClaude, now.addSecs(-60)}});
        QVERIFY(h.store.isStale(kCodex));
        h.content->setPalette(dark ? Palettes::dark() : Palettes::light());
        h.content->setReducedMotion(true);
        h.content->resize(330, 600);
        h.open();
        const auto tileReads = [&] {
            RingTile& tile = *h.content->rings().tile(kCodex);
            const QPoint centre = tile.ringRect().center().toPoint();
            const QRect percent(centre.x() - 16, centre.y() - 16, 32, 20);
            const QRect window(centre.x() - 16, centre.y() + 4, 32, 12);
            QVERIFY2(reads(tile, percent), qPrintable(shownReport(tile, percent)));
            QVERIFY2(reads(tile, window), qPrintable(shownReport(tile, window)));
        };

        h.content->select(kCodex);
        PanelHarness::settle();
        QTRY_COMPARE(h.content->providerCard().rowsOpacity(), 0.5);
        tileReads();
        LimitBarRow& row = *h.content->providerCard().rows().constFirst();
        for (const QRect& line : rowLines(row)) {
            QVERIFY2(reads(row, line), qPrintable(shownReport(row, line)));
        }

        h.content->select(kClaude);
        PanelHarness::settle();
        tileReads();
    }

    // What a screen reader finds: tiles as choices with their label, each bar row one element,
    // the card named by its tool, the buttons and the dot by their help texts.
    void accessibility() {
        PanelHarness h;
        threeTools(h.store);
        h.open();
        h.settle();
        QAccessibleInterface* tile =
            QAccessible::queryAccessibleInterface(h.content->rings().tile(kClaude));
        QVERIFY(tile);
        QCOMPARE(tile->role(), QAccessible::RadioButton);
        QCOMPARE(tile->text(QAccessible::Name),
                 QStringLiteral("Claude Code current session 41 percent"));
        QCOMPARE(accessibleName(&h.content->providerCard()), QStringLiteral("Codex"));
        LimitBarRow* row = h.content->providerCard().rows().constFirst();
        QCOMPARE(accessibleName(row), QStringLiteral("Current session, 80 percent used"));
        QCOMPARE(QAccessible::queryAccessibleInterface(row)->childCount(), 0);
        QCOMPARE(accessibleName(&h.content->header().refreshButton()), QStringLiteral("Refresh"));
        QCOMPARE(accessibleName(&h.content->header().settingsButton()), QStringLiteral("Settings"));
        QCOMPARE(accessibleName(&h.content->footer().quitButton()),
                 QStringLiteral("Quit Meterwick"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&h.content->footer().quitButton())->role(),
                 QAccessible::Button);
        // A symbol that only shows something is a picture, not a nameless button.
        StoreTestKit::setSyncStatus(h.store, QStringLiteral("Synced"));
        h.settle();
        QAccessibleInterface* sync =
            QAccessible::queryAccessibleInterface(&h.content->footer().syncSymbol());
        QCOMPARE(sync->role(), QAccessible::Graphic);
        QVERIFY(!sync->text(QAccessible::Name).isEmpty());
        QCOMPARE(accessibleName(&h.content->header().dot()), QStringLiteral("All tools connected"));
        StoreTestKit::setNeedsLogin(h.store, kClaude);
        h.settle();
        QCOMPARE(accessibleName(&h.content->header().dot()),
                 QStringLiteral("Something needs attention"));
    }

    // The pill shows only for a known update, downloaded or not; its click asks the updater to
    // install or check. The notice shows as written, markup included, and goes without a gap.
    void pillAndNotice() {
        PanelHarness h;
        h.open();
        UpdatePill& pill = h.content->header().pill();
        QVERIFY(!pill.isVisible());
        const int titleRight = h.content->header().refreshButton().x();

        h.updater.set(QStringLiteral("2.1"), false);
        QVERIFY(pill.isVisible());
        // It grows in from its centre, fading in.
        QCOMPARE(pill.transition().state(), QAbstractAnimation::Running);
        QVERIFY(pill.presence() < 1);
        pill.transition().setCurrentTime(pill.transition().duration());
        QCOMPARE(pill.presence(), 1.0);
        QCOMPARE(shownToolTip(pill.toolTip()),
                 QStringLiteral("Meterwick 2.1 is available — click to update"));
        QTest::mouseClick(&pill, Qt::LeftButton);
        QCOMPARE(h.updater.asks, 1);
        h.updater.set(QStringLiteral("2.1 <b>beta</b>"), true);
        QCOMPARE(shownToolTip(pill.toolTip()),
                 QStringLiteral("Meterwick 2.1 <b>beta</b> is ready — click to update"));
        h.updater.set(QStringLiteral("2.1 R&D"), true);
        QCOMPARE(shownToolTip(pill.toolTip()),
                 QStringLiteral("Meterwick 2.1 R&D is ready — click to update"));
        QTest::mouseClick(&pill, Qt::LeftButton);
        QCOMPARE(h.updater.asks, 2);
        const int shortWidth = pill.sizeHint().width();
        h.updater.set(QStringLiteral("2.1.0-beta.20261216-long"), true);
        QVERIFY(pill.sizeHint().width() > shortWidth + 40);
        h.updater.set(QString(), false);
        // It shrinks and fades where it stood, still reading the version, then takes no room.
        QVERIFY(pill.isVisible());
        QCOMPARE(pill.label(), QStringLiteral("Update 2.1.0-beta.20261216-long"));
        QCOMPARE(pill.transition().endValue().toDouble(), 0.0);
        pill.transition().setCurrentTime(pill.transition().duration());
        QVERIFY(!pill.isVisible());
        h.settle();
        QCOMPARE(h.content->header().refreshButton().x(), titleRight);

        const int before = h.content->scrollArea().height();
        h.rules.setNotice(QStringLiteral("<b>Codex</b> numbers are late &amp; fixed soon"));
        h.settle();
        RemoteNoticeBanner& banner = h.content->banner();
        QVERIFY(banner.isVisible());
        auto* label = banner.findChild<QLabel*>();
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), QStringLiteral("<b>Codex</b> numbers are late &amp; fixed soon"));
        QVERIFY(h.content->scrollArea().height() > before);
        h.rules.setNotice(QString());
        h.settle();
        QVERIFY(!banner.isVisible());
        QCOMPARE(h.content->scrollArea().height(), before);
    }

    // A notice of many kilobytes wraps and scrolls under the cap.
    void longNoticeScrollsUnderTheCap() {
        PanelHarness h;
        threeTools(h.store);
        h.content->setScrollCap(300);
        h.rules.setNotice(QStringLiteral("All tools are fine. ").repeated(5000));
        h.open();
        h.settle();
        QCOMPARE(h.content->scrollArea().height(), 300);
        QVERIFY(h.content->banner().height() > 300);
    }

    // Refresh asks the store (which refuses a second refresh while one runs) and spins while
    // the store refreshes; Settings and the power button reach their actions.
    void headerAndFooterButtons() {
        PanelHarness h;
        h.open();
        QTest::mouseClick(&h.content->header().refreshButton(), Qt::LeftButton);
        QVERIFY(h.store.checking());
        QCoreApplication::processEvents();
        QCOMPARE(h.content->footer().freshness().text(), QStringLiteral("Refreshing…"));
        QCOMPARE(h.content->header().spin().state(), QAbstractAnimation::Running);
        QTest::mouseClick(&h.content->header().refreshButton(), Qt::LeftButton);
        QTRY_VERIFY(!h.store.refreshing());
        h.settle();
        QVERIFY(h.content->header().spin().state() != QAbstractAnimation::Running);
        QCOMPARE(h.content->footer().freshness().text(), QStringLiteral("No numbers yet"));

        QTest::mouseClick(&h.content->header().settingsButton(), Qt::LeftButton);
        QCOMPARE(h.settings, 1);
        QTest::mouseClick(&h.content->footer().quitButton(), Qt::LeftButton);
        QCOMPARE(h.quits, 1);
    }

    // Tab goes through every control of the panel in the order they stand, and through nothing
    // else: the update pill, Refresh, Settings, the rings from left to right, the card's open
    // button (or the login card's button, or the paused card's), Quit; each shows a mark while
    // it has the focus.
    void keyboardReachesEveryControl_data() {
        QTest::addColumn<int>("card");
        QTest::newRow("a tool's card") << int(PanelChoice::Card::provider);
        QTest::newRow("a login card") << int(PanelChoice::Card::login);
        QTest::newRow("a paused card") << int(PanelChoice::Card::paused);
    }
    void keyboardReachesEveryControl() {
        QFETCH(int, card);
        KeyboardPanel p;
        MenuContent& content = p.content;
        QWidget* cardControl = &content.providerCard().openButton();
        if (card == int(PanelChoice::Card::login)) {
            StoreTestKit::setLimits(p.h.store, kClaude, {});
            StoreTestKit::setNeedsLogin(p.h.store, kClaude);
            content.select(kClaude);
            cardControl = &content.loginCard().button();
        } else if (card == int(PanelChoice::Card::paused)) {
            p.h.store.setPaused(kGrok, true);
            content.select(kGrok);
            cardControl = &content.pausedCard().button();
        }
        QTRY_COMPARE(int(content.card()), card);
        QTRY_VERIFY(!content.cardArea().transitioning());

        QList<QWidget*> wanted{&content.header().pill(), &content.header().refreshButton(),
                               &content.header().settingsButton()};
        for (RingTile* tile : content.rings().tiles()) {
            wanted.append(tile);
        }
        QCOMPARE(wanted.size(), 6);
        wanted.append({cardControl, &content.footer().quitButton()});
        const QList<QWidget*> reached = tabWalk(p.window, 2 * int(wanted.size()));
        QCOMPARE(reached, wanted);
        for (QWidget* control : wanted) {
            QVERIFY2(showsMarkAround(*control), control->metaObject()->className());
        }
    }

    // Space, Return and Enter act on the control that has the focus.
    void keysAct_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::newRow("Return on the update pill") << "pill" << int(Qt::Key_Return);
        QTest::newRow("Space on Refresh") << "refresh" << int(Qt::Key_Space);
        QTest::newRow("Return on Settings") << "settings" << int(Qt::Key_Return);
        QTest::newRow("Enter on a ring") << "ring" << int(Qt::Key_Enter);
        QTest::newRow("Space on a ring") << "ring" << int(Qt::Key_Space);
        QTest::newRow("Return on the open button") << "open" << int(Qt::Key_Return);
        QTest::newRow("Return on Quit") << "quit" << int(Qt::Key_Return);
    }
    void keysAct() {
        QFETCH(QString, control);
        QFETCH(int, key);
        KeyboardPanel p;
        MenuContent& content = p.content;
        PanelHarness& h = p.h;
        QTRY_VERIFY(!h.store.refreshing());
        const QMap<QString, std::pair<QWidget*, std::function<bool()>>> controls{
            {"pill",
             {&content.header().pill(),
              [&] {
                  return h.updater.asks == 1;
              }}},
            {"refresh",
             {&content.header().refreshButton(),
              [&] {
                  return h.store.checking();
              }}},
            {"settings",
             {&content.header().settingsButton(),
              [&] {
                  return h.settings == 1;
              }}},
            {"ring",
             {content.rings().tile(kClaude),
              [&] {
                  return content.displayedTool() == kClaude;
              }}},
            {"open",
             {&content.providerCard().openButton(),
              [&] {
                  return h.opened == QStringList{kCodex};
              }}},
            {"quit",
             {&content.footer().quitButton(),
              [&] {
                  return h.quits == 1;
              }}},
        };
        QCOMPARE(content.displayedTool(), kCodex);
        const auto [widget, acted] = controls.value(control);
        widget->setFocus(Qt::TabFocusReason);
        QVERIFY(widget->hasFocus());
        QVERIFY(!acted());
        QTest::keyClick(widget, Qt::Key(key));
        QVERIFY(acted());
    }

    // A screen reader hears the tiles as one choice: each a radio button, the chosen tool's alone
    // checked (none before a first choice, as none is drawn chosen), and every change of the
    // chosen tool, by Space, an arrow key or the reader's press action, is announced on the tile
    // it checks and on the one it unchecks; choosing the chosen tool again announces nothing.
    void tilesSayWhichToolIsChosen() {
        KeyboardPanel p;
        OverviewRings& rings = p.content.rings();
        const auto checked = [&] {
            QStringList tools;
            for (RingTile* tile : rings.tiles()) {
                const QAccessible::State state =
                    QAccessible::queryAccessibleInterface(tile)->state();
                if (!state.checkable) {
                    tools << tile->report().id + QStringLiteral(" (not a choice)");
                } else if (state.checked) {
                    tools << tile->report().id;
                }
            }
            return tools;
        };
        QCOMPARE(checked(), QStringList());
        CheckAnnouncements announcements;
        const auto told = [&] {
            QStringList tools;
            for (QObject* object : announcements.take()) {
                auto* tile = qobject_cast<RingTile*>(object);
                tools << (tile != nullptr ? tile->report().id : QStringLiteral("another object"));
            }
            return tools;
        };
        rings.tile(kCodex)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rings.tile(kCodex), Qt::Key_Space);
        QCOMPARE(checked(), QStringList{kCodex});
        QCOMPARE(told(), QStringList{kCodex});
        QTest::keyClick(rings.tile(kCodex), Qt::Key_Right);
        QCOMPARE(checked(), QStringList{kGrok});
        QCOMPARE(told(), (QStringList{kCodex, kGrok}));
        QAccessible::queryAccessibleInterface(rings.tile(kClaude))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(checked(), QStringList{kClaude});
        QCOMPARE(p.content.displayedTool(), kClaude);
        QCOMPARE(told(), (QStringList{kClaude, kGrok}));
        rings.tile(kClaude)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rings.tile(kClaude), Qt::Key_Space);
        PanelHarness::settle();
        QCOMPARE(told(), QStringList());
    }

    // The arrow keys move the focus between the rings and choose the tool as they go, stopping
    // at either end; Escape closes the panel.
    void arrowsChooseAndEscapeCloses() {
        KeyboardPanel p;
        MenuContent& content = p.content;
        const QList<RingTile*> tiles = content.rings().tiles();
        QCOMPARE(content.shownTools(), (QStringList{kClaude, kCodex, kGrok}));
        tiles[0]->setFocus(Qt::TabFocusReason);
        const QList<std::pair<Qt::Key, QString>> steps{
            {Qt::Key_Right, kCodex}, {Qt::Key_Right, kGrok}, {Qt::Key_Right, kGrok},
            {Qt::Key_Left, kCodex},  {Qt::Key_Up, kClaude},  {Qt::Key_Left, kClaude},
            {Qt::Key_Down, kCodex}};
        for (const auto& [key, tool] : steps) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(QApplication::focusWidget(), content.rings().tile(tool));
            QCOMPARE(content.displayedTool(), tool);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!p.window.isVisible());
    }

    // The login card names the place and calls the sign-in on every click; a finished sign-in
    // shows the tool again, unless the store is gone by then.
    void loginCard() {
        PanelHarness h;
        h.store.setHiddenTools({kClaude});
        WebLoginCard& card = h.content->loginCard();
        card.setTool(kClaude);
        QCOMPARE(card.prompt().text(), QStringLiteral("Log in with claude.ai to see your usage."));
        QCOMPARE(card.button().text(), QStringLiteral("Log in with claude.ai"));
        card.button().click();
        card.button().click();
        QCOMPARE(h.logins, (QStringList{kClaude, kClaude}));
        h.finishLogin();
        QVERIFY(!h.store.hiddenTools().contains(kClaude));

        card.setTool(QStringLiteral("gemini"));
        QCOMPARE(card.button().text(), QStringLiteral("Log in with the website"));
        card.button().click();
        std::function<void()> late = h.finishLogin;
        h.content.reset();
        h.kit.restart();
        late();  // the store it was started for is gone: nothing happens
    }

    // Settings twice gives one window, which lives with the store.
    void settingsWindowIsOne() {
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QWidget* first = showSettings(store);
        first->close();
        QWidget* second = showSettings(store);
        QCOMPARE(second, first);
        QCOMPARE(second->windowTitle(), QStringLiteral("Meterwick Settings"));
        QCOMPARE(second->size(), QSize(720, 520));
        QVERIFY(second->isVisible());
    }

    // Opening starts the tick and the fill; closing stops every one of them, and a closed panel
    // only notes changes: nothing is filled again, not even by the tick, until it opens.
    // The scrolling middle shows the panel's own background, as the header and footer do, so
    // the cards stand out from it in both looks.
    void middleHasThePanelBackground_data() { addLookRows(); }
    void middleHasThePanelBackground() {
        QFETCH(bool, dark);
        PanelHarness h;
        h.content->setPalette(dark ? Palettes::dark() : Palettes::light());
        threeTools(h.store);
        h.open();
        const QImage shot = h.content->grab().toImage();
        const QScrollArea& area = h.content->scrollArea();
        // Beside the cards, in the column's side margin.
        const QPoint middle = area.mapTo(h.content.get(), QPoint(4, area.height() / 2));
        const QColor wanted = KitColors::panelBackground.resolve(dark);
        QCOMPARE(shot.pixelColor(middle).name(), wanted.name());
        const QPoint inHeader(4, h.content->header().height() / 2);
        QCOMPARE(shot.pixelColor(inHeader).name(), wanted.name());
    }

    // Every tool hidden: the message stands 20 points in from both sides of the column.
    void allHiddenMessagePadding() {
        PanelHarness h;
        threeTools(h.store);
        h.store.setHiddenTools({"claude", "codex", "gemini", "grok", "cursor"});
        h.open();
        h.settle();
        const PanelLabel& message = h.content->hiddenMessage();
        QVERIFY(message.isVisible());
        const QRect box(message.mapTo(h.content.get(), QPoint()), message.size());
        QCOMPARE(box.left(), 12 + 20);
        QCOMPARE(h.content->width() - box.right() - 1, 12 + 20);
    }

    void nothingRunsWhileHidden() {
        PanelHarness h;
        threeTools(h.store);
        h.open();
        QVERIFY(h.content->ticking());
        QTest::mouseClick(h.content->rings().tile(kCodex), Qt::LeftButton);
        QTest::mouseClick(h.content->rings().tile(kGrok), Qt::LeftButton);
        // A change that arrives just before the panel closes is filled in no earlier than the
        // next opening.
        StoreTestKit::setLimits(h.store, kGrok, {bar("a", 50)});
        h.content->hide();
        QVERIFY(!h.content->ticking());
        QVERIFY(h.content->rings().fillAnimation().state() != QAbstractAnimation::Running);
        QVERIFY(!h.content->cardArea().transitioning());
        QCOMPARE(h.content->cardArea().releaseAnimation().state(), QAbstractAnimation::Stopped);

        StoreTestKit::setLimits(h.store, kGrok, {bar("a", 77)});
        h.kit.world.clock.advance(61);
        QCOMPARE(h.content->providerCard().rows().constFirst()->amountText(),
                 QStringLiteral("12%"));
        QCOMPARE(h.content->cardArea().releaseAnimation().state(), QAbstractAnimation::Stopped);
        h.open();
        QCOMPARE(h.content->providerCard().rows().constFirst()->amountText(),
                 QStringLiteral("77%"));
    }

    // The countdown of a bar moves on with the panel's 30-s tick while it is open.
    void countdownTicks() {
        PanelHarness h;
        const QDateTime now = h.kit.world.clock.now();
        StoreTestKit::setLimits(h.store, kCodex, {bar("primary", 20, now.addSecs(2 * 3600 + 90))});
        h.open();
        h.settle();
        LimitBarRow* row = h.content->providerCard().rows().constFirst();
        QVERIFY2(row->caption().startsWith(QStringLiteral("Resets in 2h 1m")),
                 qPrintable(row->caption()));
        h.kit.world.clock.advance(60);
        QVERIFY2(row->caption().startsWith(QStringLiteral("Resets in 2h 0m")),
                 qPrintable(row->caption()));
    }

    void footerSyncTooltip_data() {
        QTest::addColumn<QString>("status");
        QTest::newRow("markup") << "Cloud copy failed: <i>offline</i>";
        QTest::newRow("ampersand") << "Cloud copy failed: R&D proxy";
        QTest::newRow("escapes") << "Cloud copy failed: a &lt; b > c";
    }
    // The sync status comes from outside: its tooltips show it as written.
    void footerSyncTooltip() {
        QFETCH(QString, status);
        PanelFooter footer;
        footer.setState(false, std::nullopt, status);
        QCOMPARE(footer.syncWord().text(), QStringLiteral("Sync failed"));
        QCOMPARE(shownToolTip(footer.syncWord().toolTip()), status);
        QCOMPARE(shownToolTip(footer.syncSymbol().toolTip()), status);
        QCOMPARE(footer.syncSymbol().symbol(), QStringLiteral("exclamationmark.icloud"));
    }
};

QTEST_MAIN(MenuContentTest)
#include "tst_menucontent.moc"
