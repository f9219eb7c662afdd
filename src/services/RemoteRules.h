#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

// Rules fetched from our public record: tools switched off while a reader is being fixed,
// messages for them, and downloaded readers.
class RemoteRules : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The tools switched off.
    virtual QSet<QString> off() const = 0;
    // Fetches and applies the rules unless fetched in the last 600 s (or `force`).
    virtual QCoro::Task<> check(bool force) = 0;
    // The remote message for a switched-off tool, else "<name> is being fixed — numbers paused".
    virtual QString message(const QString& toolId) const = 0;
    // The notice shown above the panel's content; empty when there is none.
    virtual QString notice() const { return {}; }

signals:
    void noticeChanged();
};
