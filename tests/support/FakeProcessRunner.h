#pragma once

#include "platform/ProcessRunner.h"

#include <QList>
#include <QMap>

#include <functional>

// Scripted program runs: answers are looked up by program name; every call is recorded. A
// program without an answer counts as one that can't be started.
class FakeProcessRunner final : public ProcessRunner {
public:
    struct Call {
        QString program;
        QStringList arguments;
        double timeoutSeconds = 0;
    };
    using Handler = std::function<std::optional<QString>(const QStringList& arguments)>;

    void on(const QString& program, Handler handler) { handlers_.insert(program, handler); }
    void on(const QString& program, std::optional<QString> output) {
        on(program, [output](const QStringList&) { return output; });
    }

    QCoro::Task<std::optional<QString>> run(QString program, QStringList arguments,
                                            double timeoutSeconds) override;

    const QList<Call>& calls() const { return calls_; }
    QList<Call> calls(const QString& program) const;

private:
    QMap<QString, Handler> handlers_;
    QList<Call> calls_;
};
