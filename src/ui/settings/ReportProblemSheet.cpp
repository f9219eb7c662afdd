/*
 * Builds the report form and its thank-you page in one stack and carries a report from the fields
 * to the sender that the caller passed in. Pressing Send runs send(), which marks the sheet busy
 * through sending_ and starts the coroutine runSend(); that waits for the sender, then shows
 * either the error or the second page. Whenever sending_, the message or the error text changes,
 * refresh() has to run, since the Send button, the spinner and the error line take their state
 * from there.
 */
#include "ui/settings/ReportProblemSheet.h"

#include "ui/kit/KitColors.h"
#include "ui/kit/ScrollFocusMark.h"
#include "ui/kit/TextTint.h"
#include "ui/settings/PrivacyTexts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

struct Choice {
    const char* id;
    const char* name;
};
// The picker lists these in this order, and a new sheet starts on the first, because a combo box
// selects the first item it gets. The name is shown; the id is kept as the item's data and is what
// the sender receives.
constexpr Choice kChoices[] = {
    {"claude", "Claude Code"}, {"codex", "Codex"},   {"gemini", "Antigravity"},
    {"grok", "Grok"},          {"cursor", "Cursor"}, {"app", "The app itself"},
};

// Plain text shows markup characters literally, and wrapping fits long words of explanation into
// the sheet's fixed width.
QLabel* text(const QString& words, QWidget* parent) {
    auto* label = new QLabel(words, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QFont titleFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    return font;
}

QFont captionFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

// Counts what a reader sees as one character, not UTF-16 units, so an emoji joined from several
// code points counts once. The finder starts at 0 and returns -1 after the last boundary: empty
// text gives 0, "hello" gives 5.
int graphemes(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

// The green check of the thank-you state.
class CheckMark final : public QWidget {
public:
    explicit CheckMark(QWidget* parent) : QWidget(parent) { setFixedSize(48, 48); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(52, 199, 89));
        painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
        QPen pen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // These points are laid out for the fixed 48 by 48 size, so the two must change together.
        painter.drawPolyline(QPolygonF{QPointF(14, 25), QPointF(21, 32), QPointF(34, 17)});
    }
};

}  // namespace

// The controls start as children of the sheet; adding them to a page's layout moves them to that
// page.
ReportProblemSheet::ReportProblemSheet(Sender sender, QWidget* parent)
    : QDialog(parent),
      sender_(std::move(sender)),
      pages_(new QStackedWidget(this)),
      tool_(new QComboBox(this)),
      message_(new QPlainTextEdit(this)),
      contact_(new QLineEdit(this)),
      error_(text({}, this)),
      spinner_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      send_(new QPushButton(QStringLiteral("Send"), this)),
      done_(new QPushButton(QStringLiteral("Done"), this)) {
    setWindowTitle(QStringLiteral("Report a Problem"));
    setFixedWidth(460);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages_);

    auto* form = new QWidget(pages_);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);
    auto* title = text(QStringLiteral("Report a problem"), form);
    title->setFont(titleFont(this));
    column->addWidget(title);

    auto* pickerRow = new QHBoxLayout;
    QLabel* which = text(QStringLiteral("Which tool?"), form);
    // Names the picker for screen readers: on this desktop a picker is otherwise announced by
    // its value.
    which->setBuddy(tool_);
    pickerRow->addWidget(which);
    for (const Choice& choice : kChoices) {
        tool_->addItem(QString::fromUtf8(choice.name), QString::fromLatin1(choice.id));
    }
    tool_->setObjectName(QStringLiteral("reportTool"));
    tool_->setAccessibleName(QStringLiteral("Which tool?"));
    pickerRow->addWidget(tool_, 1);
    column->addLayout(pickerRow);

    auto* heading = text(QStringLiteral("What happened"), form);
    QFont headline = font();
    headline.setBold(true);
    heading->setFont(headline);
    column->addWidget(heading);
    message_->setObjectName(QStringLiteral("reportMessage"));
    message_->setMinimumHeight(110);
    // Tab goes on to the next field instead of typing a tab, so the keyboard can leave the editor.
    message_->setTabChangesFocus(true);
    message_->setAccessibleName(heading->text());
    ScrollFocusMark::attach(message_);
    column->addWidget(message_);

    contact_->setObjectName(QStringLiteral("reportContact"));
    contact_->setPlaceholderText(QStringLiteral("Email (optional, only if you'd like a reply)"));
    // A screen reader says the words a seeing user reads in the empty field.
    contact_->setAccessibleName(contact_->placeholderText());
    column->addWidget(contact_);

    auto* caption = text(PrivacyTexts::reportCaption, form);
    caption->setObjectName(QStringLiteral("reportCaption"));
    caption->setFont(captionFont(this));
    caption->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(caption);

    error_->setObjectName(QStringLiteral("reportError"));
    error_->setFont(captionFont(this));
    TextTint::apply(error_, KitColors::readableText(KitColors::systemRed));
    column->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    cancel_->setObjectName(QStringLiteral("reportCancel"));
    // Otherwise Cancel would become the default button once focused, and Enter would close the
    // sheet.
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    spinner_->setObjectName(QStringLiteral("reportSpinner"));
    // A range of 0 to 0 makes the bar show activity without a percentage; the sender reports no
    // progress.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(40, 8);
    buttons->addWidget(spinner_);
    send_->setObjectName(QStringLiteral("reportSend"));
    send_->setDefault(true);
    buttons->addWidget(send_);
    column->addLayout(buttons);
    pages_->addWidget(form);

    auto* thanks = new QWidget(pages_);
    auto* thanksColumn = new QVBoxLayout(thanks);
    thanksColumn->setContentsMargins(22, 22, 22, 22);
    thanksColumn->setSpacing(12);
    thanksColumn->addStretch();
    thanksColumn->addWidget(new CheckMark(thanks), 0, Qt::AlignHCenter);
    auto* thanksTitle = text(QStringLiteral("Thanks — we got it"), thanks);
    thanksTitle->setFont(titleFont(this));
    thanksTitle->setAlignment(Qt::AlignHCenter);
    thanksColumn->addWidget(thanksTitle);
    auto* thanksText = text(
        QStringLiteral("Your report was sent. If you left an email, we'll reply there."), thanks);
    thanksText->setForegroundRole(QPalette::PlaceholderText);
    thanksText->setAlignment(Qt::AlignHCenter);
    thanksColumn->addWidget(thanksText);
    thanksColumn->addSpacing(4);
    done_->setObjectName(QStringLiteral("reportDone"));
    thanksColumn->addWidget(done_, 0, Qt::AlignHCenter);
    thanksColumn->addStretch();
    thanks->setMinimumHeight(220);
    // Must be added after the form: runSend() turns to this page by its index, 1.
    pages_->addWidget(thanks);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    connect(send_, &QPushButton::clicked, this, &ReportProblemSheet::send);
    connect(message_, &QPlainTextEdit::textChanged, this, &ReportProblemSheet::refresh);
    refresh();
}

// After trimming, " help " has 4 characters and is refused, while "help!" has 5 and passes.
bool ReportProblemSheet::canSend(const QString& message, bool sending) {
    return !sending && graphemes(message.trimmed()) > 4;
}

void ReportProblemSheet::send() {
    // Checked again here because send() is public and can be called without the button, whose
    // disabled state would otherwise hold back a second send.
    if (!canSend(message_->toPlainText(), sending_)) {
        return;
    }
    // Set before the coroutine starts, since that runs at once up to its first wait and may even
    // finish there; set afterwards, the flag could stay true with nothing running.
    sending_ = true;
    error_->clear();
    refresh();
    runSend(tool_->currentData().toString(), message_->toPlainText().trimmed(),
            contact_->text().trimmed());
}

// The texts are taken by value so that they live in the coroutine's frame; references to send()'s
// temporaries would dangle after the first wait.
QCoro::Task<> ReportProblemSheet::runSend(QString tool, QString message, QString contact) {
    QPointer<ReportProblemSheet> self(this);
    const std::optional<SendError> failure = co_await sender_(tool, message, contact);
    // The sheet may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self) {
        co_return;
    }
    if (failure) {
        error_->setText(DailyDiagnostics::describe(*failure));
    } else {
        sent_ = true;
        pages_->setCurrentIndex(1);
        // Enter now goes to Done, no longer to Send on the hidden form.
        done_->setDefault(true);
        done_->setFocus();
    }
    // Cleared after either outcome, so that a failed report can be sent again.
    sending_ = false;
    refresh();
}

void ReportProblemSheet::refresh() {
    send_->setEnabled(canSend(message_->toPlainText(), sending_));
    spinner_->setVisible(sending_);
    error_->setVisible(!error_->text().isEmpty());
    // The error line adds or frees height as it comes and goes; the width stays fixed.
    adjustSize();
}
