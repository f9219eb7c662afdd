// Every window of the gallery, light and dark, in every state it shows, can be used without a
// pointer and by a screen reader: Tab reaches every control a pointer can use, each control shows
// a clear mark while it has the focus, and every control a screen reader announces has a name.
#include "FocusMarkCheck.h"
#include "GalleryWalk.h"
#include "KeyboardWalk.h"
#include "ui/kit/KitStyle.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QButtonGroup>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>
#include <QtTest>

namespace {

// A widget by its class, object name and (for a control) the name it is announced with, after
// the nearest ancestor below `root` that has an object name.
QString describe(const QObject* object, const QObject* root) {
    const auto one = [](const QObject* o) {
        const QString kind = QString::fromLatin1(o->metaObject()->className());
        return o->objectName().isEmpty() ? kind : kind + QLatin1Char('#') + o->objectName();
    };
    QString text = one(object);
    for (const QObject* up = object->parent(); up != nullptr && up != root; up = up->parent()) {
        if (!up->objectName().isEmpty() && !up->objectName().startsWith(QLatin1String("qt_"))) {
            text = one(up) + QStringLiteral(" … ") + text;
            break;
        }
    }
    if (const auto* widget = qobject_cast<const QWidget*>(object);
        widget != nullptr && !widget->accessibleName().isEmpty()) {
        text += QStringLiteral(" \"") + widget->accessibleName() + QLatin1Char('"');
    }
    return text;
}

// Problems found in several pictures, each said once with the first picture it was seen in.
class Findings {
public:
    void add(const QString& picture, const QString& problem) {
        if (!first_.contains(problem)) {
            order_.append(problem);
            first_.insert(problem, picture);
        }
        ++count_[problem];
    }
    bool isEmpty() const { return order_.isEmpty(); }
    QString report() const {
        QStringList lines;
        for (const QString& problem : order_) {
            lines << QStringLiteral("%1 (%2, %3 pictures)")
                         .arg(problem, first_.value(problem))
                         .arg(count_.value(problem));
        }
        return lines.join(QLatin1Char('\n'));
    }

private:
    QStringList order_;
    QHash<QString, QString> first_;
    QHash<QString, int> count_;
};

// A control a pointer can use: a button, a field, a picker, a slider (not a scroll bar, which
// the keys of the area it scrolls move), or anything else that takes the focus by Tab.
bool isControl(const QWidget& widget) {
    if (qobject_cast<const QScrollBar*>(&widget) != nullptr ||
        widget.testAttribute(Qt::WA_TransparentForMouseEvents)) {
        return false;
    }
    const QWidget* parent = widget.parentWidget();
    if (auto* line = qobject_cast<const QLineEdit*>(&widget)) {
        // A spin box's or a combo box's own field is the box.
        return !line->isReadOnly() && qobject_cast<const QAbstractSpinBox*>(parent) == nullptr &&
               qobject_cast<const QComboBox*>(parent) == nullptr;
    }
    if (auto* text = qobject_cast<const QPlainTextEdit*>(&widget)) {
        return !text->isReadOnly();
    }
    if (auto* text = qobject_cast<const QTextEdit*>(&widget)) {
        return !text->isReadOnly();
    }
    return qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr ||
           qobject_cast<const QComboBox*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(&widget) != nullptr ||
           (widget.focusPolicy() & Qt::TabFocus) != 0;
}

QList<QWidget*> controls(QWidget& window) {
    QList<QWidget*> found;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isVisibleTo(&window) && widget->isEnabled() && widget->width() > 0 &&
            isControl(*widget)) {
            found.append(widget);
        }
    }
    return found;
}

// The controls of `window` that Tab does not reach, and those that show no clear mark.
QStringList keyboardProblems(QWidget& window) {
    const QList<QWidget*> wanted = controls(window);
    const QList<QWidget*> reached = tabWalk(window, 2 * int(wanted.size()) + 4);
    QStringList problems;
    for (QWidget* control : wanted) {
        const QString name = describe(control, &window);
        // A choice among buttons of one group is one stop: the arrow keys move within it.
        const auto* button = qobject_cast<QAbstractButton*>(control);
        const QButtonGroup* group = button != nullptr ? button->group() : nullptr;
        const bool groupReached =
            group != nullptr && group->exclusive() &&
            std::any_of(group->buttons().cbegin(), group->buttons().cend(),
                        [&](QAbstractButton* other) { return reached.contains(other); });
        if (!reached.contains(control) && !groupReached) {
            problems << name + QStringLiteral(": Tab does not reach it");
            continue;
        }
        const double strength = focusMarkStrength(*control);
        if (strength < kClearFocusMark) {
            problems << name + QStringLiteral(": its focus mark is faint (%1 of a plain ring)")
                                   .arg(strength, 0, 'f', 2);
        }
    }
    return problems;
}

bool announcedAsControl(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::SpinBox:
        case QAccessible::Slider:
        case QAccessible::Dial:
        case QAccessible::Link:
        case QAccessible::PageTab:
        case QAccessible::ButtonDropDown:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropGrid:
        case QAccessible::EditableText:
            return true;
        default:
            return false;
    }
}

void namesBelow(QAccessibleInterface* node, const QObject* root, QStringList& problems) {
    if (node == nullptr || node->state().invisible) {
        return;
    }
    if (announcedAsControl(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty()) {
        problems << describe(node->object(), root) + QStringLiteral(": announced with no name");
    }
    for (int i = 0; i < node->childCount(); ++i) {
        namesBelow(node->child(i), root, problems);
    }
}

using Walk = bool (*)(const GalleryVisit&);

void walkRows() {
    QTest::addColumn<int>("part");
    QTest::newRow("settings window") << 1;
    QTest::newRow("settings pages") << 2;
    QTest::newRow("welcome") << 3;
}

Walk walk(int part) {
    const Walk walks[] = {walkPanel, walkSettings, walkSettingsPages, walkWelcome};
    return walks[part];
}

}  // namespace

class TestReach : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The style the application draws its windows with, focus marks included.
        KitStyle::install();
    }

    void everyControlByKeyboard_data() {
        walkRows();
        QTest::newRow("panel") << 0;
    }
    void everyControlByKeyboard() {
        QFETCH(int, part);
        expectNone(part, keyboardProblems);
    }

    void everyControlNamed_data() {
        walkRows();
        QTest::newRow("panel") << 0;
    }
    void everyControlNamed() {
        QFETCH(int, part);
        expectNone(part, [](QWidget& shown) {
            QStringList found;
            namesBelow(QAccessible::queryAccessibleInterface(&shown), &shown, found);
            return found;
        });
    }

private:
    // Walks the windows of `part` and fails on what `problemsOf` finds in any of them.
    static void expectNone(int part, const std::function<QStringList(QWidget&)>& problemsOf) {
        Findings problems;
        int seen = 0;
        QVERIFY(walk(part)([&](QWidget& shown, const QString& name) {
            ++seen;
            for (const QString& problem : problemsOf(shown)) {
                problems.add(name, problem);
            }
            return true;
        }));
        QVERIFY(seen > 0);
        // In full: the failure line keeps only its start.
        if (!problems.isEmpty()) {
            qWarning().noquote() << problems.report();
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.report()));
    }
};

QTEST_MAIN(TestReach)
#include "tst_reach.moc"
