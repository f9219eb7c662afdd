#pragma once

#include "platform/Notifier.h"

#include <QList>

// Records what was posted, in order; `available` answers what the test set.
class FakeNotifier final : public Notifier {
    Q_OBJECT
public:
    using Notifier::Notifier;

    void post(const Message& message) override { posted.append(message); }
    QCoro::Task<bool> available() override { co_return serverRuns; }

    QStringList titles() const {
        QStringList result;
        for (const Message& message : posted) {
            result.append(message.title);
        }
        return result;
    }
    void click() { emit clicked(); }

    QList<Message> posted;
    bool serverRuns = true;
};
