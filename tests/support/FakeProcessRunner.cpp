/*
 * Records each call before looking up its program, so that calls without an answer show up too.
 * The handler sees only the arguments; the timeout is recorded but never waited for.
 */
#include "FakeProcessRunner.h"

QCoro::Task<std::optional<QString>> FakeProcessRunner::run(QString program, QStringList arguments,
                                                           double timeoutSeconds) {
    calls_.append({program, arguments, timeoutSeconds});
    const auto handler = handlers_.constFind(program);
    if (handler == handlers_.constEnd()) {
        co_return std::nullopt;
    }
    co_return (*handler)(arguments);
}

QList<FakeProcessRunner::Call> FakeProcessRunner::calls(const QString& program) const {
    QList<Call> matching;
    for (const Call& call : calls_) {
        if (call.program == program) {
            matching.append(call);
        }
    }
    return matching;
}
