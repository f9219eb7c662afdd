/*
 * Builds the General page's sections from top to bottom and connects their controls to the store
 * and the given services. The constructor sets each control's first state from the current values,
 * and signals keep the shortcut section up to date from then on. Two warning labels, for login and
 * for the shortcut, stay hidden until there is a text to show. Several services are optional, so
 * their pointers and functions are tested before use. setLaunchAtLogin and showRefusal do the work
 * that goes beyond passing a click on.
 */
#include "ui/settings/GeneralPage.h"

#include "model/SettingsEnums.h"
#include "platform/AppSignals.h"
#include "platform/Defaults.h"
#include "platform/GlobalShortcut.h"
#include "platform/LoginItem.h"
#include "services/Shortcut.h"
#include "store/UsageStore.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/KitFont.h"
#include "ui/kit/TextTint.h"
#include "ui/settings/GroupedForm.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SettingsTransfer.h"
#include "ui/settings/ShortcutRecorder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QFont caption = label->font();
    // Scaled from the label's own font, so a 10 pt font gives a caption of 8.5 pt.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    label->setFont(caption);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setContentsMargins(0, 2, 0, 6);
    return label;
}

// Lays the buttons out in one row, packed to the left by the stretch at the end. They may come
// without a parent: the row becomes their parent here and deletes them with itself.
QWidget* buttons(QWidget* parent, const QList<QPushButton*>& list) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    for (QPushButton* button : list) {
        button->setParent(row);
        line->addWidget(button);
    }
    line->addStretch();
    return row;
}

}  // namespace

// Members are initialised in the order the class declares them, so services_ is filled before
// transfer_ takes the relauncher from it. The services parameter has been moved from by then, so
// the body must read services_ instead.
GeneralPage::GeneralPage(UsageStore& store, Services services, QWidget* parent)
    : QWidget(parent),
      store_(store),
      services_(std::move(services)),
      transfer_(std::make_unique<SettingsTransfer>(store.environment().defaults,
                                                   services_.relauncher, this)),
      loginError_(new QLabel(this)),
      shortcutRefused_(new QLabel(this)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new GroupedForm(this);
    outer->addWidget(form);

    GroupedSection* startup = form->addSection(QStringLiteral("Startup"));
    login_ = new SettingsSwitch(startup);
    login_->setObjectName(QStringLiteral("launchAtLogin"));
    // Read once: a change made elsewhere shows when the page is built again.
    login_->setChecked(services_.loginItem && services_.loginItem->isEnabled());
    // The failure shows under the switch inside the same row, so no empty row is left.
    auto* startupRow = new QWidget(startup);
    auto* startupColumn = new QVBoxLayout(startupRow);
    startupColumn->setContentsMargins(0, 0, 0, 0);
    startupColumn->setSpacing(0);
    // Made without a parent; addLayout below hands it to the column.
    auto* switchLine = new QHBoxLayout;
    switchLine->setContentsMargins(0, 4, 0, 4);
    auto* loginLabel = new QLabel(QStringLiteral("Open Meterwick when you log in"), startupRow);
    loginLabel->setFont(KitFont::font(13));
    loginLabel->setMinimumHeight(26);
    switchLine->addWidget(loginLabel, 1);
    loginLabel->setBuddy(login_);
    login_->setAccessibleName(loginLabel->text());
    switchLine->addWidget(login_);
    startupColumn->addLayout(switchLine);
    // The label was created as a child of the page; adding it to this column moves it into the
    // row.
    startupColumn->addWidget(loginError_);
    loginError_->setObjectName(QStringLiteral("loginError"));
    loginError_->setTextFormat(Qt::PlainText);
    loginError_->setWordWrap(true);
    // This font is used again below for the shortcut's refusal, so both warnings have the same
    // size.
    QFont caption = loginError_->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    loginError_->setFont(caption);
    TextTint::apply(loginError_, KitColors::readableText(KitColors::systemOrange));
    loginError_->setContentsMargins(0, 0, 0, 6);
    loginError_->hide();
    // A change that failed elsewhere (the welcome) shows here too, until one works.
    if (const std::optional<QString> failure =
            services_.loginItem ? services_.loginItem->unresolvedFailure() : std::nullopt) {
        loginError_->setText(*failure);
        loginError_->show();
    }
    startup->addRow(startupRow);
    // Uses clicked and not toggled: setChecked emits toggled but not clicked, so setLaunchAtLogin
    // can put the switch back without calling itself again.
    connect(login_, &QAbstractButton::clicked, this, &GeneralPage::setLaunchAtLogin);

    GroupedSection* refresh = form->addSection(QStringLiteral("Refresh"));
    speed_ = new QComboBox(refresh);
    speed_->setObjectName(QStringLiteral("refreshSpeed"));
    // The items follow the order of allRefreshSpeeds, and both the selection and the handler below
    // use an index into that list. Sorting or filtering the items alone would select and save the
    // wrong speed.
    for (RefreshSpeed speed : SettingsEnums::allRefreshSpeeds()) {
        speed_->addItem(SettingsEnums::label(speed), SettingsEnums::seconds(speed));
    }
    speed_->setCurrentIndex(int(SettingsEnums::allRefreshSpeeds().indexOf(store_.refreshSpeed())));
    refresh->addRow(QStringLiteral("Check for new numbers"), speed_);
    refresh->addRow(note(QStringLiteral("Pauses while your computer sleeps and uses Battery saver "
                                        "automatically in power-saver mode."),
                         refresh));
    // The activated signal comes from the user's choice only, so setting the index above doesn't
    // write the speed back to the store.
    connect(speed_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        store_.setRefreshSpeed(SettingsEnums::allRefreshSpeeds().value(index));
    });

    GroupedSection* backup = form->addSection(QStringLiteral("Backup"));
    auto* exportButton = new QPushButton(QStringLiteral("Export Settings…"));
    auto* importButton = new QPushButton(QStringLiteral("Import Settings…"));
    exportButton->setObjectName(QStringLiteral("exportSettings"));
    importButton->setObjectName(QStringLiteral("importSettings"));
    backup->addRow(buttons(backup, {exportButton, importButton}));
    backup->addRow(note(QStringLiteral("Copies your preferences (tools, order, tray, alerts, "
                                       "shortcut) to another computer. Logins are never "
                                       "included."),
                        backup));
    connect(exportButton, &QPushButton::clicked, this, [this] { transfer_->exportSettings(); });
    connect(importButton, &QPushButton::clicked, this, [this] { transfer_->importSettings(); });

    GroupedSection* shortcut = form->addSection(QStringLiteral("Keyboard shortcut"));
    // The desktop's refusal shows under the recorder inside the same row, so no empty row is
    // left while the shortcut works.
    auto* shortcutRow = new QWidget(shortcut);
    auto* shortcutColumn = new QVBoxLayout(shortcutRow);
    shortcutColumn->setContentsMargins(0, 0, 0, 0);
    shortcutColumn->setSpacing(0);
    auto* recorderLine = new QHBoxLayout;
    recorderLine->setContentsMargins(0, 4, 0, 4);
    recorderLine->setSpacing(8);
    auto* shortcutLabel = new QLabel(QStringLiteral("Open the panel from anywhere"), shortcutRow);
    // Takes the same defaults that showRefusal reads the saved shortcut from, and the same key
    // layout that it uses to name the keys.
    recorder_ = new ShortcutRecorder(store_.environment().defaults, services_.appSignals,
                                     services_.keyLayout, shortcutRow);
    shortcutLabel->setTextFormat(Qt::PlainText);
    shortcutLabel->setFont(KitFont::font(13));
    recorderLine->addWidget(shortcutLabel);
    recorder_->setPurpose(shortcutLabel->text());
    recorderLine->addStretch(1);
    recorderLine->addWidget(recorder_);
    shortcutColumn->addLayout(recorderLine);
    shortcutRefused_->setObjectName(QStringLiteral("shortcutRefused"));
    shortcutRefused_->setTextFormat(Qt::PlainText);
    shortcutRefused_->setWordWrap(true);
    shortcutRefused_->setFont(caption);
    TextTint::apply(shortcutRefused_, KitColors::readableText(KitColors::systemOrange));
    shortcutRefused_->setContentsMargins(0, 0, 0, 6);
    shortcutColumn->addWidget(shortcutRefused_);
    shortcut->addRow(shortcutRow);
    // Sets the label's first state; the signals connected below only tell of later changes.
    showRefusal();
    if (services_.globalShortcut) {
        connect(services_.globalShortcut, &GlobalShortcut::refusalChanged, this,
                &GeneralPage::showRefusal);
    }
    // A new shortcut can end or change the refusal, and a new key layout can change how the
    // shortcut in the text is written, so both bring the line up to date.
    connect(&services_.appSignals, &AppSignals::shortcutChanged, this, &GeneralPage::showRefusal);
    connect(&services_.appSignals, &AppSignals::keyLayoutChanged, this, &GeneralPage::showRefusal);
    // Under the card, so that no empty row stands in it while the shortcut works.
    shortcutUnavailable_ = shortcut->footer();
    // Run once directly and then at each change of availability. The tray is asked about anew on
    // each run, so the footer names the way in that holds at that moment. When the shortcut is
    // available the text is empty, which hides the footer.
    const auto showAvailability = [this, shortcut] {
        const bool unavailable =
            services_.globalShortcut && services_.globalShortcut->available() == false;
        const bool tray = !services_.trayShown || services_.trayShown();
        // Without a tray either, a second start of the application opens the panel.
        shortcut->setFooter(
            !unavailable ? QString()
            : tray ? QStringLiteral("This desktop doesn't let apps have a global shortcut. Open "
                                    "the panel from the tray instead.")
                   : QStringLiteral("This desktop doesn't let apps have a global shortcut. "
                                    "Start Meterwick again to open the panel."));
    };
    showAvailability();
    if (services_.globalShortcut) {
        connect(services_.globalShortcut, &GlobalShortcut::availabilityChanged, this,
                showAvailability);
    }

    GroupedSection* last = form->addSection();
    auto* welcome = new QPushButton(QStringLiteral("Show welcome screens again"));
    auto* quit = new QPushButton(QStringLiteral("Quit Meterwick"));
    welcome->setObjectName(QStringLiteral("showWelcome"));
    quit->setObjectName(QStringLiteral("quit"));
    last->addRow(buttons(last, {welcome, quit}));
    // Calling an empty std::function throws, so a function that was not supplied makes the button
    // do nothing. The quit button is guarded the same way.
    connect(welcome, &QPushButton::clicked, this, [this] {
        if (services_.showOnboarding) {
            services_.showOnboarding();
        }
    });
    connect(quit, &QPushButton::clicked, this, [this] {
        if (services_.quit) {
            services_.quit();
        }
    });
}

// Defined here, where SettingsTransfer is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
GeneralPage::~GeneralPage() = default;

QString GeneralPage::refusalText(GlobalShortcut::Refusal refusal, const QString& shortcut) {
    switch (refusal) {
        case GlobalShortcut::Refusal::taken:
            return QStringLiteral("Another program already uses %1.").arg(shortcut);
        case GlobalShortcut::Refusal::notAllowed:
            return QStringLiteral("The desktop didn't allow this shortcut.");
        // No refusal leaves the switch and returns an empty text, which showRefusal takes as the
        // sign to hide the line.
        case GlobalShortcut::Refusal::none:
            break;
    }
    return {};
}

// Works the line out from the current state and keeps nothing from earlier calls, so several
// signals can share it in any order.
void GeneralPage::showRefusal() {
    // Without a saved shortcut there is nothing to refuse, so the line stays empty whatever the
    // service reports.
    const std::optional<Shortcut> current = Shortcut::current(store_.environment().defaults);
    const GlobalShortcut::Refusal refusal = services_.globalShortcut && current
                                                ? services_.globalShortcut->refusal()
                                                : GlobalShortcut::Refusal::none;
    const QString text =
        current ? refusalText(refusal, current->display(services_.keyLayout)) : QString();
    shortcutRefused_->setText(text);
    shortcutRefused_->setVisible(!text.isEmpty());
}

// Expects the switch to have moved already, as it has after a click. For example, if turning it on
// fails and no entry is enabled, the removal runs, isEnabled is read again and the switch goes off
// with the registration's text below it.
void GeneralPage::setLaunchAtLogin(bool on) {
    if (!services_.loginItem) {
        // The click has already turned the switch, so it has to be set back by hand.
        login_->setChecked(false);
        return;
    }
    LoginItem& item = *services_.loginItem;
    const std::optional<QString> failure = on ? item.registerItem() : item.unregisterItem();
    if (!failure) {
        // The stored failure is cleared along with the shown one, since the label lasts only as
        // long as this page.
        item.setLastFailure(std::nullopt);
        loginError_->clear();
        loginError_->hide();
        return;
    }
    // The switch goes back to what holds. A failed removal leaves the entry as it was, so there
    // is nothing to put back; a failed registration is followed by a removal, so nothing
    // half-made is left. That step is not the user's: whatever becomes of it, the text stays
    // why their change failed.
    if (on && !item.isEnabled()) {
        item.unregisterItem();
    }
    // Read after the removal, so the switch shows the state that is left and not the one asked
    // for.
    login_->setChecked(item.isEnabled());
    loginError_->setText(*failure);
    loginError_->show();
    // Keeps the direction that was tried together with its text.
    item.setLastFailure(LoginItem::Failure{on, *failure});
}
