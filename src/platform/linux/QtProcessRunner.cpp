#include "platform/linux/QtProcessRunner.h"

#include "platform/ChildProcess.h"
#include "platform/Clock.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

#include <coroutine>
#include <memory>
#include <utility>

namespace {

// After the kill, how long to wait for the program to be gone before answering anyway (a
// program stuck in the kernel only dies when it leaves it).
constexpr double kKillGraceSeconds = 2;

// One run, settled exactly once by whichever comes first: the end of the program, a failure to
// start, or the last grace after a time-out.
struct RunState {
    bool settled = false;
    bool timedOut = false;
    std::optional<QByteArray> output;
    std::coroutine_handle<> waiter;

    void settle(std::optional<QByteArray> result) {
        if (settled) {
            return;
        }
        settled = true;
        output = std::move(result);
        if (waiter) {
            std::exchange(waiter, {}).resume();
        }
    }
};

struct UntilSettled {
    std::shared_ptr<RunState> state;
    bool await_ready() const noexcept { return state->settled; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
    void await_resume() const noexcept {}
};

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    // Stateless: a sequence cut off at the end is an error too, not input kept for later.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// Starts the program and arranges for the state to be settled.
std::shared_ptr<RunState> start(Clock& clock, const QString& path, const QStringList& arguments,
                                double timeoutSeconds) {
    // The process object outlives the run when the program ignores the kill for a while; it
    // deletes itself once the program is really gone.
    auto* process = new QProcess;
    auto state = std::make_shared<RunState>();
    process->setProgram(path);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    ChildProcess::prepare(*process);

    QObject::connect(process, &QProcess::finished, process, [process, state] {
        std::optional<QByteArray> output;
        if (!state->timedOut) {
            output = process->readAllStandardOutput();
        }
        process->deleteLater();
        state->settle(std::move(output));
    });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, state](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             process->deleteLater();
                             state->settle(std::nullopt);
                         }
                     });
    clock.callAfter(timeoutSeconds, process, [process, state, &clock] {
        if (state->settled) {
            return;
        }
        state->timedOut = true;
        process->kill();
        clock.callAfter(kKillGraceSeconds, process, [state] { state->settle(std::nullopt); });
    });

    process->start(QIODevice::ReadOnly);
    return state;
}

}  // namespace

QCoro::Task<std::optional<QString>> QtProcessRunner::run(QString program, QStringList arguments,
                                                         double timeoutSeconds) {
    const QString path =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        co_return std::nullopt;
    }
    const std::shared_ptr<RunState> state = start(clock_, path, arguments, timeoutSeconds);
    // A named awaiter: GCC 12 destroys a braced temporary in a co_await expression twice.
    UntilSettled settled{state};
    co_await settled;
    if (!state->output) {
        co_return std::nullopt;
    }
    co_return decodeUtf8(*state->output);
}
