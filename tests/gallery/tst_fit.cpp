// Every window of the gallery, in every state it shows (long plan names, via texts, versions and
// error texts with web addresses among them), light and dark, fits: no page wider than its view,
// no widget past its parent's edge, no text cut without an ellipsis. Run once at one device
// pixel per point and once at two; the settings window on small screens also at 1.5.
#include "FitCheck.h"
#include "GalleryServices.h"
#include "GalleryWalk.h"
#include "StoreTestKit.h"
#include "ui/kit/KitStyle.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/SidebarRow.h"

#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QtTest>

class TestFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The style the application draws its windows with, which sizes its buttons.
        KitStyle::install();
    }

    // The settings window on a screen too short for its 520 points: the window and the title
    // bar above it inside the free area, the sidebar whole, each page scrolling to its end.
    void settingsFitsTheScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<int>("height");
        QTest::newRow("1366 × 768 at 1.5, a top panel") << kSmallScreen << 436;
        QTest::newRow("1920 × 1080 at 2, a bottom panel") << QRect(0, 0, 960, 508) << 460;
        QTest::newRow("1280 × 800") << QRect(0, 0, 1280, 800) << 520;
    }
    void settingsFitsTheScreen() {
        QFETCH(QRect, available);
        QFETCH(int, height);
        StoreTestKit kit;
        UsageStore& store = kit.open();
        QTRY_VERIFY(!store.refreshing());
        GalleryServices fakes(store);
        SettingsWindow window(store, fakes.services);
        window.fitTo(available);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(SettingsWindow::kWidth, height));
        // Where the frame begins, room under it for a title bar, the window and its edge.
        const QRect drawn = window.frameGeometry();
        const QRect frame(drawn.topLeft(),
                          QSize(drawn.width(), SettingsWindow::kFrameRoom + window.height() +
                                                   SettingsWindow::kEdgeRoom));
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3×%4")
                                                           .arg(frame.x())
                                                           .arg(frame.y())
                                                           .arg(frame.width())
                                                           .arg(frame.height())));
        SettingsView& view = *window.view();
        for (SettingsView::Page page : SettingsView::allPages()) {
            view.choose(page);
            QCoreApplication::processEvents();
            const QStringList problems = fitProblems(window);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
            SidebarRow* last = view.row(SettingsView::allPages().constLast());
            QVERIFY(last->mapTo(&window, QPoint(0, last->height())).y() <= window.height());
            // A page taller than the window scrolls to its end; one that doesn't scroll has room.
            QWidget* detail = view.detail();
            if (auto* area = detail->findChild<QScrollArea*>()) {
                QWidget* content = area->widget();
                QVERIFY(area->viewport()->height() + area->verticalScrollBar()->maximum() >=
                        content->minimumSizeHint().height());
            } else {
                QVERIFY2(detail->minimumSizeHint().height() <= detail->height(),
                         qPrintable(detail->objectName()));
            }
        }
    }

    void everyWindowFits_data() {
        QTest::addColumn<int>("part");
        QTest::newRow("panel") << 0;
        QTest::newRow("settings window") << 1;
        QTest::newRow("settings pages") << 2;
        QTest::newRow("welcome") << 3;
    }
    void everyWindowFits() {
        QFETCH(int, part);
        bool (*const walks[])(const GalleryVisit&) = {walkPanel, walkSettings, walkSettingsPages,
                                                      walkWelcome};
        QStringList problems;
        int seen = 0;
        const bool ok = walks[part]([&](QWidget& shown, const QString& name) {
            ++seen;
            for (const QString& problem : fitProblems(shown)) {
                problems << name + QStringLiteral(": ") + problem;
            }
            return true;
        });
        QVERIFY(ok);
        QVERIFY(seen > 0);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestFit)
#include "tst_fit.moc"
