#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

// Desktop notifications. Posting never blocks and never fails towards the caller: a desktop
// without a notification server simply shows nothing.
class Notifier : public QObject {
    Q_OBJECT
public:
    struct Message {
        QString title;
        QString body;  // plain text; the backend makes it safe for servers that read markup
        bool sound = true;
        friend bool operator==(const Message&, const Message&) = default;
    };

    using QObject::QObject;

    // Shows `message` at once, as a new notification that replaces none.
    virtual void post(const Message& message) = 0;
    // Whether a notification server runs or can be started now.
    virtual QCoro::Task<bool> available() = 0;

signals:
    // The user clicked one of our notifications.
    void clicked();
};
