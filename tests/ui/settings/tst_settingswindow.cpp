// The settings window: its sidebar, its pages and the window that keeps them.
#include "CheckAnnouncements.h"
#include "FakeLoginItem.h"
#include "SettingsHarness.h"
#include "model/LimitsResult.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsTransfer.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/SidebarRow.h"
#include "ui/settings/ToolCard.h"
#include "ui/settings/ToolCardDetails.h"
#include "ui/settings/ToolsPage.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>

namespace {

// Where a page keeps what one of its switches stands for: the login item or a stored setting.
using SwitchStands = std::function<bool(const Defaults& defaults, const FakeLoginItem& login)>;

SwitchStands stored(const QString& key, bool fallback) {
    return [key, fallback](const Defaults& defaults, const FakeLoginItem&) {
        return defaults.boolean(key).value_or(fallback);
    };
}

// Once the first dialog shows, presses a sidebar row as a screen reader does (its accessible
// action, which no dialog's modality holds back), from the event loop then running: the
// dialog's own, if it has one.
class PressWhenADialogShows : public QObject {
public:
    explicit PressWhenADialogShows(SidebarRow* row) : row_(row) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    QPointer<QDialog> dialog;
    bool shown = false;
    // How many event loops ran at the press.
    int loopsAtPress = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* shownDialog = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && shownDialog && !shown) {
            shown = true;
            dialog = shownDialog;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    loopsAtPress = QThread::currentThread()->loopLevel();
                    QAccessible::queryAccessibleInterface(row_)->actionInterface()->doAction(
                        QAccessibleActionInterface::pressAction());
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    SidebarRow* row_;
};

}  // namespace

Q_DECLARE_METATYPE(SettingsView::Page)
Q_DECLARE_METATYPE(SwitchStands)

class TestSettingsWindow : public QObject {
    Q_OBJECT

private slots:
    // Before any choice the Tools row is highlighted and the Tools page shown; a click anywhere
    // on a row, its empty part included, chooses that page and only it.
    void sidebarChoosesPages() {
        SettingsHarness h;
        SettingsView view(h.store, h.services);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.page(), std::nullopt);
        QCOMPARE(view.shownPage(), SettingsView::Page::tools);
        QCOMPARE(view.detail()->objectName(), QStringLiteral("page:Tools"));
        for (SettingsView::Page page : SettingsView::allPages()) {
            QCOMPARE(view.row(page)->selected(), page == SettingsView::Page::tools);
            QCOMPARE(view.row(page)->height(), 30);
        }
        SidebarRow* alerts = view.row(SettingsView::Page::alerts);
        QTest::mouseClick(alerts, Qt::LeftButton, {}, QPoint(alerts->width() - 4, 15));
        QCOMPARE(view.page(), SettingsView::Page::alerts);
        QCOMPARE(view.detail()->objectName(), QStringLiteral("page:Alerts"));
        for (SettingsView::Page page : SettingsView::allPages()) {
            QCOMPARE(view.row(page)->selected(), page == SettingsView::Page::alerts);
        }
    }

    // A row reached by Tab shows its mark; once a page is chosen with the pointer, a row that
    // merely kept the focus shows none. A picker whose choice redraws the details keeps the
    // focus rather than handing it to the sidebar.
    void noStrayFocusMarks() {
        SettingsHarness h;
        StoreTestKit::setLimits(h.store, QStringLiteral("claude"),
                                {StoreTestKit::bar("five_hour", 10)});
        SettingsView view(h.store, h.services);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        SidebarRow* tools = view.row(SettingsView::Page::tools);
        QTest::mouseClick(view.row(SettingsView::Page::alerts), Qt::LeftButton);
        tools->clearFocus();
        const QImage plain = tools->grab().toImage();
        tools->setFocus(Qt::TabFocusReason);
        QVERIFY(tools->grab().toImage() != plain);
        QTest::mouseClick(view.row(SettingsView::Page::general), Qt::LeftButton);
        QVERIFY(tools->hasFocus());
        QCOMPARE(tools->grab().toImage(), plain);

        QTest::mouseClick(tools, Qt::LeftButton);
        auto* page = qobject_cast<ToolsPage*>(view.detail());
        ToolCard* claude = page->card(QStringLiteral("claude"));
        claude->toggleExpanded();
        auto* source = claude->details()->findChild<QComboBox*>(QStringLiteral("claudeSource"));
        source->setFocus(Qt::MouseFocusReason);
        source->setCurrentIndex(source->findText(QStringLiteral("Claude Code")));
        emit source->activated(source->currentIndex());
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), source);
        for (SettingsView::Page each : SettingsView::allPages()) {
            QVERIFY(!view.row(each)->hasFocus());
        }
    }

    // Choosing another page builds the new one and drops the old one; choosing the shown page
    // again keeps it.
    void choosingRebuildsThePage() {
        SettingsHarness h;
        SettingsView view(h.store, h.services);
        QPointer<QWidget> tools = view.detail();
        view.choose(SettingsView::Page::tools);
        QCOMPARE(view.detail(), tools.data());
        view.choose(SettingsView::Page::menuBar);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(tools.isNull());
        view.choose(SettingsView::Page::tools);
        QVERIFY(view.detail() != nullptr);
        QCOMPARE(view.detail()->objectName(), QStringLiteral("page:Tools"));
    }

    // A page chosen away while a dialog of the General page is up (a file dialog, or the alert
    // that ends an import) takes the dialog with it: nothing is freed twice, and the page chosen
    // shows. The dialog runs no event loop of its own: inside one, the page and the dialog would
    // be deleted under the code that opened it and still waits for its answer.
    void choosingAwayFromAPageWithADialog_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("refusedFile");
        QTest::newRow("import's file dialog") << "importSettings" << false;
        QTest::newRow("export's file dialog") << "exportSettings" << false;
        QTest::newRow("alert after an import") << "importSettings" << true;
    }
    void choosingAwayFromAPageWithADialog() {
        QFETCH(QString, button);
        QFETCH(bool, refusedFile);
        SettingsHarness h;
        SettingsView view(h.store, h.services);
        view.show();
        view.choose(SettingsView::Page::general);
        QPointer<QWidget> general = view.detail();
        QTemporaryDir dir;
        if (refusedFile) {
            const QString path = dir.filePath(QStringLiteral("notes.txt"));
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("refreshSpeed = 900\n");
            text.close();
            SettingsTransfer::answerNextFileDialog(path);
        }
        PressWhenADialogShows press(view.row(SettingsView::Page::alerts));
        // The test's wait processes events without a loop of its own.
        const int loops = QThread::currentThread()->loopLevel();
        QTest::mouseClick(general->findChild<QPushButton*>(button), Qt::LeftButton);
        QTRY_VERIFY(general.isNull());
        QVERIFY(press.shown);
        QCOMPARE(press.loopsAtPress, loops);
        QVERIFY(press.dialog.isNull());
        QCOMPARE(view.shownPage(), SettingsView::Page::alerts);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // A screen reader hears each switch as a check box, checked while it is on, that offers
    // "Toggle"; its toggle does what a click does (the page writes its setting, or acts, on a
    // click only, so that showing a value never writes it), and the change is announced once.
    void switchesDoTheReadersToggle_data() {
        QTest::addColumn<SettingsView::Page>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<SwitchStands>("stands");
        QTest::newRow("General: open at login, a login item")
            << SettingsView::Page::general << "launchAtLogin"
            << SwitchStands(
                   [](const Defaults&, const FakeLoginItem& login) { return login.enabled; });
        QTest::newRow("Alerts: reset soon, on by default")
            << SettingsView::Page::alerts << "alertResetSoon" << stored("alertResetSoon", true);
        QTest::newRow("Appearance: separate looks, off by default")
            << SettingsView::Page::appearance << "appearanceSeparate"
            << stored("appearanceSeparate", false);
        QTest::newRow("Diagnostics: sharing")
            << SettingsView::Page::diagnostics << "shareDiagnostics"
            << stored("shareDiagnostics", true);
    }
    void switchesDoTheReadersToggle() {
        QFETCH(SettingsView::Page, page);
        QFETCH(QString, name);
        QFETCH(SwitchStands, stands);
        SettingsHarness h;
        FakeLoginItem login;
        h.services.loginItem = &login;
        SettingsView view(h.store, h.services);
        view.show();
        view.choose(page);
        auto* control = view.detail()->findChild<SettingsSwitch*>(name);
        QVERIFY(control != nullptr);
        const Defaults& defaults = h.store.environment().defaults;
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(control);
        QCOMPARE(access->role(), QAccessible::CheckBox);
        QCOMPARE(access->text(QAccessible::Name), control->accessibleName());
        QCOMPARE(access->actionInterface()->actionNames(),
                 (QStringList{QAccessibleActionInterface::toggleAction(),
                              QAccessibleActionInterface::setFocusAction()}));
        CheckAnnouncements announcements;
        const bool before = stands(defaults, login);
        for (const bool on : {!before, before}) {
            access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QCOMPARE(stands(defaults, login), on);
            QCOMPARE(control->isChecked(), on);
            QVERIFY(access->state().checkable);
            QCOMPARE(bool(access->state().checked), on);
            QCOMPARE(announcements.take(), QList<QObject*>{control});
        }
        // A click still does the same.
        QTest::mouseClick(control, Qt::LeftButton);
        QCOMPARE(stands(defaults, login), !before);
        QCOMPARE(announcements.take(), QList<QObject*>{control});
    }

    // A change made on a Tools card by Space or a reader's Toggle leaves the focus on the switch
    // that made it, though the store's change redraws the card (pausing also empties the bars and
    // resuming reads again): a second Space undoes it, Tab goes on to the control after it, and
    // each change is announced once, by that switch.
    void toolSwitchesKeepTheFocus_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reader");
        QTest::newRow("Claude: pause checking, Space") << "claude"
                                                       << "pause" << false;
        QTest::newRow("Claude: pause checking, reader") << "claude"
                                                        << "pause" << true;
        // Grok's details are offered only while it is read or paused.
        QTest::newRow("Grok: pause checking, Space") << "grok"
                                                     << "pause" << false;
        QTest::newRow("Antigravity: keep running, Space") << "gemini"
                                                          << "keepRunning" << false;
        QTest::newRow("Antigravity: keep running, reader") << "gemini"
                                                           << "keepRunning" << true;
    }
    void toolSwitchesKeepTheFocus() {
        QFETCH(QString, tool);
        QFETCH(QString, name);
        QFETCH(bool, reader);
        SettingsHarness h(true);
        h.kit.fakes.readers.setDefaults(
            LimitsResult::success({StoreTestKit::bar("five_hour", 40)}));
        h.store.refresh();
        h.refreshes();
        SettingsView view(h.store, h.services);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto* page = qobject_cast<ToolsPage*>(view.detail());
        ToolCard* card = page->card(tool);
        card->toggleExpanded();
        QPointer<SettingsSwitch> control = card->details()->findChild<SettingsSwitch*>(name);
        QVERIFY(control != nullptr);
        QCoreApplication::processEvents();
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Tab);
        QPointer<QWidget> after = QApplication::focusWidget();
        QVERIFY(after != nullptr && after != control);
        control->setFocus(Qt::BacktabFocusReason);

        // Where the tool is read from: held once resumed, so that the card is seen meanwhile.
        ScriptedCall<LimitsResult>* read = nullptr;
        if (name == QLatin1String("pause")) {
            read = tool == QLatin1String("claude") ? &h.kit.fakes.readers.claude.fetches
                                                   : &h.kit.fakes.readers.web(tool).fetches;
        }
        CheckAnnouncements announcements;
        const bool before = control->isChecked();
        for (const bool on : {!before, before}) {
            if (read != nullptr && !on) {
                read->hold();
            }
            if (reader) {
                QAccessibleInterface* access = QAccessible::queryAccessibleInterface(control);
                access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            } else {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus != nullptr ? focus : &view, Qt::Key_Space);
            }
            if (read != nullptr && !on) {
                // Resumed, not read yet: no numbers, but the switch and the card stay put.
                QTRY_COMPARE(read->holding(), 1);
                QCOMPARE(QApplication::focusWidget(), control.data());
                QVERIFY(!control->isChecked());
                QVERIFY(page->shownConnected().contains(tool));
                read->release(LimitsResult::success({StoreTestKit::bar("five_hour", 40)}));
            }
            // Whatever the change starts has ended.
            h.refreshes();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus != nullptr && focus->objectName() == name,
                     focus != nullptr ? focus->metaObject()->className() : "no focus");
            QCOMPARE(static_cast<SettingsSwitch*>(focus)->isChecked(), on);
            QCOMPARE(announcements.take(), QList<QObject*>{focus});
            // The same switch throughout, not one made in its place.
            QCOMPARE(focus, control.data());
        }
        QCOMPARE(h.store.pausedTools().contains(tool), false);
        QTest::keyClick(control, Qt::Key_Tab);
        QVERIFY(after != nullptr);
        QCOMPARE(QApplication::focusWidget(), after.data());
    }

    // The window is made once: closing hides it, and the next opening shows the same window on
    // the page chosen last.
    void hideAndShowKeepsThePage() {
        SettingsHarness h;
        QWidget* window = showSettings(h.store, h.services);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("Meterwick Settings"));
        QCOMPARE(window->size(), QSize(720, 520));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        auto* view = window->findChild<SettingsView*>();
        QVERIFY(view != nullptr);
        QTest::mouseClick(view->row(SettingsView::Page::general), Qt::LeftButton);
        window->close();
        QVERIFY(!window->isVisible());
        QCOMPARE(showSettings(h.store, h.services), window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->findChild<SettingsView*>(), view);
        QCOMPARE(view->shownPage(), SettingsView::Page::general);
        QVERIFY(view->row(SettingsView::Page::general)->selected());
        // The window goes with the store it shows.
        QPointer<QWidget> kept(window);
        h.kit.restart();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(kept.isNull());
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
