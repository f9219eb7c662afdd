// Tab goes through every window of the gallery as the eye reads it: down the window, and within
// a row from left to right. A screen reader says the controls in Tab order, so a control reached
// before one above it is heard out of place.
#include "GalleryWalk.h"

#include "ui/kit/KitStyle.h"

#include <QApplication>
#include <QLocale>
#include <QRect>
#include <QWidget>
#include <QtTest>

namespace {

// A control as a failure names it: its object name or class, and the name it is heard by.
QString named(const QWidget& widget) {
    const QString id = widget.objectName().isEmpty()
                           ? QString::fromLatin1(widget.metaObject()->className())
                           : widget.objectName();
    return widget.accessibleName().isEmpty()
               ? id
               : QStringLiteral("%1 \"%2\"").arg(id, widget.accessibleName());
}

// The nearest widget that holds both.
const QWidget* commonAncestor(const QWidget& a, const QWidget& b) {
    for (const QWidget* up = &a; up != nullptr; up = up->parentWidget()) {
        if (up == &b || up->isAncestorOf(&b)) {
            return up;
        }
    }
    return nullptr;
}

// The box of the part of `common` that holds `widget` (`widget` itself when it is a child),
// in `common`'s coordinates. Parts are compared rather than the controls themselves, so that a
// column beside another (the sidebar beside a page) reads as a whole, and so that a scrolling
// view below `common` stands where the view is, however far it is scrolled.
QRect partBox(const QWidget& widget, const QWidget& common) {
    const QWidget* part = &widget;
    while (part->parentWidget() != &common) {
        part = part->parentWidget();
    }
    return part->geometry();
}

// Whether `first` comes before `second` when the window is read: a widget before what it holds;
// otherwise, of the two parts of their nearest common holder, the higher one, or in one row
// (the parts overlap from top to bottom) the one on the left.
bool readsBefore(const QWidget& first, const QWidget& second) {
    if (first.isAncestorOf(&second)) {
        return true;
    }
    if (second.isAncestorOf(&first)) {
        return false;
    }
    const QWidget* common = commonAncestor(first, second);
    if (common == nullptr) {
        return false;
    }
    const QRect a = partBox(first, *common);
    const QRect b = partBox(second, *common);
    const bool oneRow = a.top() < b.top() + b.height() && b.top() < a.top() + a.height();
    if (oneRow && a.left() != b.left()) {
        return a.left() < b.left();
    }
    return a.top() < b.top();
}

// The stops of the window's Tab cycle, in order, from the focus after the first press.
QList<QWidget*> tabCycle(QWidget& window) {
    window.activateWindow();
    [&] {
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }();
    QList<QWidget*> cycle;
    const qsizetype most = window.findChildren<QWidget*>().size() + 2;
    while (cycle.size() < most) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from != nullptr ? from : &window, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == nullptr || cycle.contains(now)) {
            break;
        }
        cycle.append(now);
    }
    return cycle;
}

// Each step of the cycle that goes back up the window or leftwards in a row, counted from the
// stop that reads first (the one step from the last stop back to it is the wrap).
QStringList outOfOrder(QWidget& window) {
    QList<QWidget*> cycle = tabCycle(window);
    if (cycle.size() < 2) {
        return {};
    }
    qsizetype first = 0;
    for (qsizetype i = 1; i < cycle.size(); ++i) {
        if (readsBefore(*cycle[i], *cycle[first])) {
            first = i;
        }
    }
    std::rotate(cycle.begin(), cycle.begin() + first, cycle.end());
    QStringList problems;
    for (qsizetype i = 0; i + 1 < cycle.size(); ++i) {
        if (readsBefore(*cycle[i + 1], *cycle[i])) {
            problems << QStringLiteral("Tab goes from %1 to %2, which shows before it")
                            .arg(named(*cycle[i]), named(*cycle[i + 1]));
        }
    }
    return problems;
}

using Walk = bool (*)(const GalleryVisit&);

}  // namespace

class TestTabOrder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        KitStyle::install();
    }

    // Every picture of each part: each settings page in its states, alone and in the settings
    // window beside the sidebar; each welcome step; the panel in its states.
    void tabFollowsTheScreen_data() {
        QTest::addColumn<int>("part");
        QTest::newRow("settings window") << 0;
        QTest::newRow("settings pages") << 1;
        QTest::newRow("welcome steps") << 2;
        QTest::newRow("panel") << 3;
    }
    void tabFollowsTheScreen() {
        QFETCH(int, part);
        const Walk walks[] = {walkSettings, walkSettingsPages, walkWelcome, walkPanel};
        // Each problem once, with the first picture that shows it.
        QStringList problems;
        int pictures = 0;
        QVERIFY(walks[part]([&](QWidget& shown, const QString& name) {
            ++pictures;
            for (const QString& problem : outOfOrder(shown)) {
                if (!std::any_of(problems.cbegin(), problems.cend(),
                                 [&](const QString& seen) { return seen.endsWith(problem); })) {
                    problems << name + QStringLiteral(": ") + problem;
                }
            }
            return true;
        }));
        QVERIFY(pictures > 0);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestTabOrder)
#include "tst_taborder.moc"
