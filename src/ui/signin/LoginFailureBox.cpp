#include "ui/signin/LoginFailureBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

LoginFailureBox::LoginFailureBox(InAppLogin inAppLogin) : inAppLogin_(std::move(inAppLogin)) {}

void LoginFailureBox::bringToFront() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isWindow() && window != box_) {
            window->raise();
            window->activateWindow();
            return;
        }
    }
}

void LoginFailureBox::showLoginFailureAlert(const QString& failure, const QString& toolId,
                                            std::function<void()> completion) {
    bringToFront();
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Meterwick"),
                                QStringLiteral("Couldn't log in"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    // The failure may carry a server's or a web page's words. The informative label stays
    // rich-text capable with links on whatever the box's text format, so it gets the escaped
    // text; then the label itself is made plain and given the text as it is.
    box->setInformativeText(failure.toHtmlEscaped());
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        label->setText(failure);
    }
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* inApp =
        box->addButton(QStringLiteral("Use In-App Window"), QMessageBox::ActionRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [this, inApp, toolId, completion](QAbstractButton* clicked) {
                         if (clicked == inApp && inAppLogin_) {
                             inAppLogin_(toolId, completion);
                         }
                     });
    box_ = box;
    box->open();
}
