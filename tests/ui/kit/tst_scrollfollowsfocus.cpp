// A scroll area goes to the control the keyboard focuses, and only then: a click or code leave
// the view where the user left it.
#include "ui/kit/ScrollFollowsFocus.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A button above a short view and one below it; in the view, a button whose upper edge shows at
// the bottom of the view and the rest of it hidden below.
struct Fixture {
    Fixture() {
        auto* column = new QVBoxLayout(&window);
        above = new QPushButton(QStringLiteral("Above"), &window);
        column->addWidget(above);
        area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        area->setFixedHeight(100);
        // Tab goes from `above` straight to the control inside, as it does from a sidebar.
        area->setFocusPolicy(Qt::NoFocus);
        auto* content = new QWidget;
        auto* inside = new QVBoxLayout(content);
        inside->setContentsMargins(0, 0, 0, 0);
        inside->setSpacing(0);
        auto* filler = new QLabel(QStringLiteral("Text above"), content);
        filler->setFixedHeight(90);
        inside->addWidget(filler);
        target = new QPushButton(QStringLiteral("Half in sight"), content);
        target->setFixedHeight(40);
        inside->addWidget(target);
        inside->addSpacing(200);
        area->setWidget(content);
        column->addWidget(area);
        below = new QPushButton(QStringLiteral("Below"), &window);
        column->addWidget(below);
        ScrollFollowsFocus::attach(area);
        window.show();
        window.activateWindow();
    }

    int scrolled() const { return area->verticalScrollBar()->value(); }
    bool targetInSight() const {
        const QRect shown(target->mapTo(area->viewport(), QPoint(0, 0)), target->size());
        return area->viewport()->rect().contains(shown);
    }

    QWidget window;
    QPushButton* above = nullptr;
    QScrollArea* area = nullptr;
    QPushButton* target = nullptr;
    QPushButton* below = nullptr;
};

}  // namespace

class TestScrollFollowsFocus : public QObject {
    Q_OBJECT

private slots:
    void viewMovesForTheKeyboardOnly_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("follows");
        QTest::newRow("Tab from above the view") << "tab" << true;
        QTest::newRow("Shift+Tab from below the view") << "backtab" << true;
        QTest::newRow("a shortcut") << "shortcut" << true;
        QTest::newRow("a click on the part in sight") << "click" << false;
        QTest::newRow("code") << "code" << false;
    }
    void viewMovesForTheKeyboardOnly() {
        QFETCH(QString, how);
        QFETCH(bool, follows);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QCOMPARE(f.scrolled(), 0);
        QVERIFY(!f.targetInSight());
        if (how == QLatin1String("tab")) {
            f.above->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(f.above, Qt::Key_Tab);
        } else if (how == QLatin1String("backtab")) {
            f.below->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(f.below, Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (how == QLatin1String("shortcut")) {
            f.target->setFocus(Qt::ShortcutFocusReason);
        } else if (how == QLatin1String("click")) {
            QTest::mouseClick(f.target, Qt::LeftButton, {}, QPoint(f.target->width() / 2, 4));
        } else {
            f.target->setFocus(Qt::OtherFocusReason);
        }
        QVERIFY(f.target->hasFocus());
        QCOMPARE(f.targetInSight(), follows);
        QCOMPARE(f.scrolled() > 0, follows);
    }
};

QTEST_MAIN(TestScrollFollowsFocus)
#include "tst_scrollfollowsfocus.moc"
