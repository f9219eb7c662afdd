/*
 * Shows each tool's state, the last check and the sync status, with buttons to refresh, copy a
 * report and report a problem. The constructor builds the widgets once and keeps the labels that
 * change; refresh rewrites those labels at the end of construction and again on the store's
 * changed signal. The row texts and the copied report come from DiagnosticsRows. Whether a cloud
 * is configured is read once, at construction, and decides both the report button and the sharing
 * footer.
 */
#include "ui/settings/DiagnosticsPage.h"

#include "model/SettingsEnums.h"
#include "platform/Clock.h"
#include "platform/LocaleFormats.h"
#include "store/UsageStore.h"
#include "ui/kit/KitColors.h"
#include "ui/kit/TextTint.h"
#include "ui/kit/ToolIcon.h"
#include "ui/settings/GroupedForm.h"
#include "ui/settings/PrivacyTexts.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/ViewSetting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Left to itself, QLabel guesses the format and renders text that looks like HTML; here it appears
// as written.
QLabel* plain(QWidget* parent, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    // Error texts come from outside.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Works on its own copy of the font: 10 points become 8.5. The font must be sized in points, since
// pointSizeF gives -1 for one sized in pixels.
QFont caption(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

}  // namespace

DiagnosticsPage::DiagnosticsPage(UsageStore& store, ReportProblemSheet::Sender sender,
                                 DiagnosticsRows::Origin origin, QWidget* parent)
    : QWidget(parent),
      store_(store),
      sender_(std::move(sender)),
      origin_(std::move(origin)),
      lastCheck_(plain(this)),
      cloud_(plain(this)),
      speed_(plain(this)),
      cloudConfigured_(PrivacyTexts::cloudConfigured(store.environment().defaults)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new GroupedForm(this);
    outer->addWidget(form);

    GroupedSection* status = form->addSection(QStringLiteral("Tool status"));
    // rows_ gets one entry per tool in this order. refresh matches entries by index, so
    // DiagnosticsRows::statusRows has to list the tools in the same order.
    for (const ToolInfo& tool : ToolInfo::all()) {
        auto* row = new QWidget(status);
        row->setObjectName(QStringLiteral("status-") + tool.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        line->setSpacing(12);
        line->addWidget(new ToolIcon(tool, 28, row), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto* name = plain(row, tool.name);
        QFont headline = font();
        headline.setBold(true);
        name->setFont(headline);
        texts->addWidget(name);
        ToolRow labels{plain(row), plain(row), plain(row)};
        for (QLabel* label : {labels.source, labels.lastGood, labels.lastProblem}) {
            label->setFont(caption(font()));
            texts->addWidget(label);
        }
        // The name in the primary colour: in the secondary one, bold, it read as disabled.
        for (QLabel* label : {labels.source, labels.lastGood}) {
            label->setForegroundRole(QPalette::PlaceholderText);
        }
        // A problem is said in orange; without one, the line is as quiet as the two above.
        TextTint::apply(labels.lastProblem, KitColors::readableText(KitColors::systemOrange));
        line->addLayout(texts, 1);
        status->addRow(row);
        rows_.append(labels);
    }

    GroupedSection* overview = form->addSection();
    overview->addRow(QStringLiteral("Last check"), lastCheck_);
    overview->addRow(QStringLiteral("Cloud copy"), cloud_);
    overview->addRow(QStringLiteral("Refresh"), speed_);
    auto* buttons = new QWidget(overview);
    check_ = new QPushButton(QStringLiteral("Check Now"), buttons);
    copy_ = new QPushButton(QStringLiteral("Copy Report"), buttons);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 6, 0, 6);
    check_->setObjectName(QStringLiteral("checkNow"));
    copy_->setObjectName(QStringLiteral("copyReport"));
    buttonRow->addWidget(check_);
    buttonRow->addWidget(copy_);
    buttonRow->addStretch();
    overview->addRow(buttons);
    overview->setFooter(QStringLiteral(
        "The report has no logins, keys or chat content — safe to send when asking for help."));

    GroupedSection* sharing = form->addSection();
    sharing_ = sharing;
    auto* reportRow = new QWidget(sharing);
    report_ = new QPushButton(QStringLiteral("Report a Problem…"), reportRow);
    report_->setObjectName(QStringLiteral("reportProblem"));
    // Without a database a report could only fail: the footer says so before anyone writes one.
    report_->setEnabled(cloudConfigured_);
    auto* reportLine = new QHBoxLayout(reportRow);
    reportLine->setContentsMargins(0, 6, 0, 6);
    reportLine->addWidget(report_);
    reportLine->addStretch();
    sharing->addRow(reportRow);
    share_ = new SettingsSwitch(sharing);
    share_->setObjectName(QStringLiteral("shareDiagnostics"));
    sharing->addRow(PrivacyTexts::shareSwitch, share_);
    // The last argument is the default: sharing counts as on until something is stored under the
    // key.
    ViewBinding::bind(share_, BoolSetting(store.environment().defaults,
                                          QStringLiteral("shareDiagnostics"), true));
    sharing->setFooter(PrivacyTexts::sharingFooter(cloudConfigured_));

    connect(check_, &QPushButton::clicked, this, [this] { store_.refresh(); });
    connect(copy_, &QPushButton::clicked, this, &DiagnosticsPage::copyReport);
    connect(report_, &QPushButton::clicked, this, &DiagnosticsPage::reportProblem);
    connect(&store_, &UsageStore::changed, this, &DiagnosticsPage::refresh);
    // Comes last because it needs all the labels and rows. Without it the page would open with
    // empty texts and stay so until the store next changes.
    refresh();
}

void DiagnosticsPage::copyReport() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Built from the store at the moment of the click, not from the texts shown on the page.
    clipboard->setText(DiagnosticsRows::report(store_, origin_));
    copied_ = true;
    copy_->setText(QStringLiteral("Copied"));
    // The environment's clock does the timing, so the button's text goes back when that clock says
    // so.
    store_.environment().clock.callAfter(2, this, [this] {
        copied_ = false;
        copy_->setText(QStringLiteral("Copy Report"));
    });
}

void DiagnosticsPage::reportProblem() {
    // The button is disabled in this case; the check covers a call that doesn't come from a click.
    if (!cloudConfigured_) {
        return;
    }
    // A sheet that is already open comes to the front instead of being replaced, so anything typed
    // into it stays.
    if (sheet_) {
        sheet_->raise();
        return;
    }
    sheet_ = new ReportProblemSheet(sender_, this);
    // The sheet deletes itself on closing. sheet_ must read as null after that, as a QPointer
    // does, or the check above would use a deleted sheet and no new one could open.
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks input to the window this page is in, while the application's other windows stay
    // usable.
    sheet_->setWindowModality(Qt::WindowModal);
    sheet_->open();
}

QLabel* DiagnosticsPage::sharingFooter() const {
    return sharing_->footer();
}

void DiagnosticsPage::refresh() {
    const QList<DiagnosticsRows::StatusRow> rows = DiagnosticsRows::statusRows(store_);
    // Stops at the shorter list, so a difference in length leaves labels as they were instead of
    // reading out of range.
    for (int i = 0; i < rows.size() && i < rows_.size(); ++i) {
        rows_[i].source->setText(QStringLiteral("Source: ") + rows[i].source);
        rows_[i].lastGood->setText(QStringLiteral("Last good update: ") + rows[i].lastGood);
        rows_[i].lastProblem->setText(QStringLiteral("Last problem: ") + rows[i].lastProblem);
        // Only the role changes on a refresh. The orange tint was applied once in the constructor
        // and shows through WindowText; PlaceholderText gives the quiet look of the lines above.
        rows_[i].lastProblem->setForegroundRole(rows[i].problem() ? QPalette::WindowText
                                                                  : QPalette::PlaceholderText);
    }
    const auto checked = store_.lastChecked();
    // A dash stands for a check that hasn't happened yet and, in the next line, for a missing sync
    // status.
    lastCheck_->setText(checked ? LocaleFormats::timeWithSeconds(*checked) : QStringLiteral("—"));
    cloud_->setText(store_.syncStatus().value_or(QStringLiteral("—")));
    speed_->setText(SettingsEnums::label(store_.refreshSpeed()));
}
