#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

// Runs a helper program and hands back what it printed. The application uses the system's
// programs (QtProcessRunner); tests script the answers.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // Runs `program` (an absolute path, or a name looked up on PATH) with `arguments`, without a
    // shell, standard input empty and standard error discarded. Result: its standard output as
    // text; absent when it can't be started, when its output isn't valid UTF-8, or when it hasn't
    // finished `timeoutSeconds` after the start, in which case it is ended. The exit status is
    // not looked at. Call on the main thread; the wait never blocks it.
    virtual QCoro::Task<std::optional<QString>> run(QString program, QStringList arguments,
                                                    double timeoutSeconds) = 0;
};
