#pragma once

#include "platform/ProcessRunner.h"

class Clock;

// Starts programs with QProcess and waits for them on the event loop. The time-out runs on the
// given clock; a program still running then is killed.
class QtProcessRunner final : public ProcessRunner {
public:
    explicit QtProcessRunner(Clock& clock) : clock_(clock) {}

    QCoro::Task<std::optional<QString>> run(QString program, QStringList arguments,
                                            double timeoutSeconds) override;

private:
    Clock& clock_;
};
