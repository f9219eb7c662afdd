#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

// What a log-in control asks of a tool's browser sign-in besides starting it. Either may be
// absent (tests): then nothing ever waits.
struct SignInWait {
    std::function<bool(const QString& toolId)> isWaiting;
    std::function<void(const QString& toolId)> cancel;

    bool waits(const QString& toolId) const { return isWaiting && isWaiting(toolId); }
};

// Shown where a log-in button was while its sign-in waits for the browser: "Waiting for the
// browser…" and a Cancel button. A person who closed the browser tab ends the wait here and
// can log in again.
class BrowserWait : public QWidget {
    Q_OBJECT
public:
    static inline const QString kText = QStringLiteral("Waiting for the browser…");

    explicit BrowserWait(QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return cancel_; }

signals:
    void cancelled();

private:
    QPushButton* cancel_;
};
