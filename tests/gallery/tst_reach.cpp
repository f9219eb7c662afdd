// Every window of the gallery, light and dark, in every state it shows, can be used without a
// pointer and by a screen reader: Tab reaches every control a pointer can use, each control shows
// a clear mark while it has the focus and in sight, and a screen reader hears every control by a
// name of its own (not its value), every choice with its state and each change of it, and no
// words as markup. What is checked is what Qt's bridge to the desktop's screen readers (AT-SPI)
// passes on: each control's role, name, description, states, actions and label relations, and
// the changes of state it is told of.
#include "CheckAnnouncements.h"
#include "ChoiceNames.h"
#include "FocusMarkCheck.h"
#include "GalleryWalk.h"
#include "KeyboardWalk.h"
#include "model/SettingsEnums.h"
#include "ui/kit/KitStyle.h"
#include "ui/settings/SettingsView.h"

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
#include <QRegularExpression>
#include <QScrollArea>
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

// Whether `widget` shows in its window: all of it, or as much of it as the smallest area around
// it (a scroll area's view) can show.
bool inSight(const QWidget& widget) {
    QRect shown = widget.rect();
    QSize room = widget.size();
    for (const QWidget* up = widget.parentWidget(); up != nullptr; up = up->parentWidget()) {
        shown &= QRect(widget.mapFrom(up, QPoint(0, 0)), up->size());
        room = room.boundedTo(up->size());
        if (up->isWindow()) {
            break;
        }
    }
    return shown.width() >= room.width() && shown.height() >= room.height();
}

// The controls of `window` that Tab does not reach, those that show no clear mark, the stops
// that Tab puts out of sight, and scroll areas that Tab stops at twice over (one inside another:
// the arrow keys move only one of them).
QStringList keyboardProblems(QWidget& window) {
    const QList<QWidget*> wanted = controls(window);
    QStringList problems;
    const QList<QWidget*> reached =
        tabWalk(window, 2 * int(wanted.size()) + 4, [&](QWidget& focus) {
            const QString problem =
                describe(&focus, &window) + QStringLiteral(": Tab puts the focus out of sight");
            if (!inSight(focus) && !problems.contains(problem)) {
                problems << problem;
            }
        });
    for (QWidget* outer : reached) {
        for (QWidget* inner : reached) {
            if (outer != inner && qobject_cast<QScrollArea*>(outer) != nullptr &&
                qobject_cast<QScrollArea*>(inner) != nullptr && outer->isAncestorOf(inner)) {
                problems << describe(inner, &window) +
                                QStringLiteral(": a second Tab stop to scroll, inside ") +
                                describe(outer, &window);
            }
        }
    }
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

// The name a reader says for a control. On this desktop a picker's own name is its value (Qt's
// bridge gives it so); readers name it by the label linked to it.
QString heardName(QAccessibleInterface& node) {
    if (node.role() != QAccessible::ComboBox) {
        return node.text(QAccessible::Name).trimmed();
    }
    for (const auto& [label, relation] : node.relations(QAccessible::Label)) {
        if (label != nullptr && !label->text(QAccessible::Name).trimmed().isEmpty()) {
            return label->text(QAccessible::Name).trimmed();
        }
    }
    return {};
}

// What a reader hears of the controls below `node`: each control has a name of its own (not its
// value), none is announced exactly as the control before it (role, name and description: a
// row of "Log in" buttons that only their places tell apart), and nothing
// the Tab key stops at is a bare filler (a widget with no role a reader knows, no state and no
// action). Scroll areas are fillers that move their page; they are fine.
class Hearing {
public:
    explicit Hearing(const QObject* root) : root_(root) {}

    void below(QAccessibleInterface* node) {
        if (node == nullptr || node->state().invisible) {
            return;
        }
        const QString name = describe(node->object(), root_);
        auto* widget = qobject_cast<QWidget*>(node->object());
        if (announcedAsControl(node->role())) {
            const QString heard = heardName(*node);
            if (heard.isEmpty()) {
                problems << name + (node->role() == QAccessible::ComboBox
                                        ? QStringLiteral(": announced by its value only")
                                        : QStringLiteral(": announced with no name"));
            } else {
                const QString said = QString::number(int(node->role())) + QLatin1Char('|') + heard +
                                     QLatin1Char('|') +
                                     node->text(QAccessible::Description).trimmed();
                if (said == lastSaid_) {
                    problems << name + QStringLiteral(": announced exactly as ") + lastName_;
                }
                lastSaid_ = said;
                lastName_ = name;
            }
        } else if (widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
                   qobject_cast<QAbstractScrollArea*>(widget) == nullptr &&
                   (node->role() == QAccessible::Client || node->role() == QAccessible::Pane)) {
            problems << name + QStringLiteral(": Tab stops at a filler, with no role or state");
        }
        for (int i = 0; i < node->childCount(); ++i) {
            below(node->child(i));
        }
    }

    QStringList problems;

private:
    const QObject* root_;
    QString lastSaid_;
    QString lastName_;
};

// The objects at and below `node`, shown or not, whose name, description or help holds markup or
// its escapes ("<p>", "&amp;"): a reader says them aloud, sign by sign. The outside words that
// the gallery plants with markup characters in them are heard as written, and are fine.
QStringList markupHeard(QAccessibleInterface* node, const QObject* root) {
    static const QRegularExpression markup(
        QStringLiteral(R"(<\s*/?\s*[A-Za-z][^<>]*>|&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z]+);)"));
    QStringList problems;
    if (node == nullptr) {
        return problems;
    }
    const std::pair<QAccessible::Text, const char*> texts[] = {
        {QAccessible::Name, "name"},
        {QAccessible::Description, "description"},
        {QAccessible::Help, "help"}};
    for (const auto& [text, what] : texts) {
        QString heard = node->text(text);
        for (const QString& planted : PlantedMarkup::all()) {
            heard.remove(planted);
        }
        if (markup.match(heard).hasMatch()) {
            problems << describe(node->object(), root) + QStringLiteral(": its ") +
                            QLatin1String(what) + QStringLiteral(" is heard as markup: ") +
                            node->text(text);
        }
    }
    for (int i = 0; i < node->childCount(); ++i) {
        problems << markupHeard(node->child(i), root);
    }
    return problems;
}

// How a group of choices sounds: each one a radio button that can be checked, the chosen one
// checked and no other, each with the press action, which chooses it. Presses `other` through
// its action and checks that the state follows, and that readers are told of it: on the choice
// that became checked and on the one that no longer is, each once.
QStringList choiceProblems(QWidget& window, const QStringList& names, const QString& chosen,
                           const QString& other) {
    QHash<QString, QAccessibleInterface*> found;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        // The choice itself is what Tab stops at (not a label of the same words inside it).
        if (widget->isVisibleTo(&window) && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
            node != nullptr && names.contains(node->text(QAccessible::Name))) {
            found.insert(node->text(QAccessible::Name), node);
        }
    }
    QStringList problems;
    const auto checked = [&](const QString& name) {
        return found.value(name)->state().checked != 0;
    };
    for (const QString& name : names) {
        QAccessibleInterface* node = found.value(name);
        if (node == nullptr) {
            problems << name + QStringLiteral(": no control Tab stops at is named so");
            continue;
        }
        if (node->role() != QAccessible::RadioButton || node->state().checkable == 0) {
            problems << name + QStringLiteral(": not announced as a choice (role %1)")
                                   .arg(int(node->role()));
        }
        if (checked(name) != (name == chosen)) {
            problems << name + (name == chosen ? QStringLiteral(": chosen, announced unchecked")
                                               : QStringLiteral(": announced checked"));
        }
        QAccessibleActionInterface* actions = node->actionInterface();
        if (actions == nullptr ||
            !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
            problems << name + QStringLiteral(": no press action");
        }
    }
    if (!problems.isEmpty()) {
        return problems;
    }
    CheckAnnouncements announcements;
    found.value(other)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    if (!checked(other) || checked(chosen)) {
        problems << other + QStringLiteral(": its press action did not make it the checked one");
    }
    const QList<QObject*> told = announcements.take();
    for (const QString& name : {other, chosen}) {
        const qsizetype times = told.count(found.value(name)->object());
        if (times != 1) {
            problems
                << name + QStringLiteral(": its change of state was announced %1 times").arg(times);
        }
    }
    return problems;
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
        // The settings pages are pictured alone, without their window, and the panel's content
        // without its own.
        const bool windows = part == 1 || part == 3;
        expectNone(part, [windows](QWidget& shown) {
            Hearing hearing(&shown);
            QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&shown);
            if (windows && window->text(QAccessible::Name).trimmed().isEmpty()) {
                hearing.problems << QStringLiteral("the window is announced with no name");
            }
            hearing.below(window);
            return hearing.problems;
        });
    }

    void nothingHeardAsMarkup_data() {
        walkRows();
        QTest::newRow("panel") << 0;
    }
    void nothingHeardAsMarkup() {
        QFETCH(int, part);
        expectNone(part, [](QWidget& shown) {
            return markupHeard(QAccessible::queryAccessibleInterface(&shown), &shown);
        });
    }

    void choicesAnnounceTheirState_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("other");
        const QStringList styles = menuBarStyleNames();
        const QStringList pages = settingsPageTitles();
        const QString rings = SettingsEnums::rawValue(MenuBarStyle::ringsAndPercent);
        const QString oneTool = SettingsEnums::rawValue(MenuBarStyle::oneTool);
        QTest::newRow("tray page's styles")
            << 1 << "settings-menubar-light" << styles << rings << oneTool;
        QTest::newRow("sidebar's pages") << 1 << "settings-menubar-light" << pages
                                         << SettingsView::title(SettingsView::Page::menuBar)
                                         << SettingsView::title(SettingsView::Page::about);
        QTest::newRow("appearance")
            << 2 << "settings-appearance-light" << QStringList{"System", "Light", "Dark"} << "Dark"
            << "Light";
        QTest::newRow("welcome's looks")
            << 3 << "welcome-2-look-light" << styles << rings << oneTool;
        QTest::newRow("panel's tools")
            << 0 << "panel-critical-light"
            << QStringList{"Claude Code current session 94 percent",
                           "Codex current session 96 percent", "Grok current session 92 percent"}
            << "Codex current session 96 percent"
            << "Grok current session 92 percent";
    }
    void choicesAnnounceTheirState() {
        QFETCH(int, part);
        QFETCH(QString, picture);
        QFETCH(QStringList, names);
        QFETCH(QString, chosen);
        QFETCH(QString, other);
        QStringList problems;
        bool seen = false;
        QVERIFY(walk(part)([&](QWidget& shown, const QString& name) {
            if (name == picture) {
                seen = true;
                problems = choiceProblems(shown, names, chosen, other);
            }
            return true;
        }));
        QVERIFY(seen);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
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
