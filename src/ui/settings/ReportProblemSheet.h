#pragma once

#include "services/DailyDiagnostics.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The small form in which the user tells the maker what went wrong: which tool, what happened
// and, if they like, an address for a reply. It sends the report itself, shows a spinner while
// sending, the failure's text when sending fails (the form stays filled in) and thanks when it
// worked. Every opening starts empty with Claude Code chosen.
class ReportProblemSheet : public QDialog {
    Q_OBJECT
public:
    using SendError = DailyDiagnostics::SendError;
    // Sends one report (tool id, message, contact); nothing on success.
    using Sender = std::function<QCoro::Task<std::optional<SendError>>(QString, QString, QString)>;

    explicit ReportProblemSheet(Sender sender, QWidget* parent = nullptr);

    // More than four user-perceived characters once blanks and line breaks around the message
    // are dropped, and no send running.
    static bool canSend(const QString& message, bool sending);

    bool sending() const { return sending_; }
    bool sent() const { return sent_; }

    QComboBox* toolPicker() const { return tool_; }
    QPlainTextEdit* messageEditor() const { return message_; }
    QLineEdit* contactField() const { return contact_; }
    QLabel* errorLine() const { return error_; }
    QProgressBar* spinner() const { return spinner_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* doneButton() const { return done_; }

    void send();

private:
    QCoro::Task<> runSend(QString tool, QString message, QString contact);
    void refresh();

    Sender sender_;
    bool sending_ = false;
    bool sent_ = false;
    QStackedWidget* pages_;
    QComboBox* tool_;
    QPlainTextEdit* message_;
    QLineEdit* contact_;
    QLabel* error_;
    QProgressBar* spinner_;
    QPushButton* cancel_;
    QPushButton* send_;
    QPushButton* done_;
};
