/*
 * Races an operation against a hand-driven clock and checks that withTimeout hands out one value
 * only: the operation's answer, or the fallback once the time is up or the owner is destroyed. A
 * test passes the race to collect, which appends what it yields to a list, then moves the clock or
 * opens a gate and compares the list. The operations either wait for the test, sleep on the same
 * clock, or are done at once. Clock, gate and list are held by reference, so they must outlive the
 * coroutines.
 */
#include "FakeClock.h"
#include "platform/WithTimeout.h"

#include <QtTest>

#include <coroutine>
#include <memory>
#include <optional>

namespace {

// An operation the test finishes by hand; it notes whether it ran to its end.
struct Gate {
    // Empty until a coroutine suspends on the gate, and empty again from the moment open() resumes
    // it.
    std::coroutine_handle<> waiter;
    std::optional<QString> answer;
    bool finished = false;

    void open(const QString& value) {
        // Set before the resume, because await_resume() dereferences it as soon as the coroutine
        // continues.
        answer = value;
        if (waiter) {
            // The handle is taken out before resuming, so a wait begun inside resume() can store a
            // new one without losing it.
            std::exchange(waiter, {}).resume();
        }
    }
};

struct GateAwaiter {
    Gate& gate;
    // A gate that is already open does not suspend the caller, so open() may come before or after
    // the wait.
    bool await_ready() const noexcept { return gate.answer.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { gate.waiter = handle; }
    QString await_resume() const { return *gate.answer; }
};

QCoro::Task<QString> gated(Gate& gate) {
    QString value = co_await GateAwaiter{gate};
    gate.finished = true;
    co_return value;
}

// The text is taken by value, since the caller's temporary is gone when the sleep ends.
QCoro::Task<QString> after(Clock& clock, double seconds, QString value) {
    co_await clock.sleep(seconds);
    co_return value;
}

QCoro::Task<QString> ready(QString value) {
    co_return value;
}

// Every value the race hands out, so a second delivery would show.
QCoro::Task<> collect(QCoro::Task<QString> race, QStringList& out) {
    out.append(co_await race);
}

}  // namespace

class TestWithTimeout : public QObject {
    Q_OBJECT

private slots:
    void answerBeforeTheTimeWins() {
        FakeClock clock;
        QStringList out;
        collect(withTimeout(clock, 25.0, QStringLiteral("late"),
                            after(clock, 1.0, QStringLiteral("answer"))),
                out);
        clock.advance(0.999);
        QVERIFY(out.isEmpty());
        clock.advance(0.001);
        QCOMPARE(out, QStringList{QStringLiteral("answer")});
        // The timer still fires at 25 s and must hand out nothing more.
        clock.advance(30);
        QCOMPARE(out, QStringList{QStringLiteral("answer")});
        QCOMPARE(clock.pending(), 0);
    }

    void neverAnsweringGivesTheFallbackAndDropsTheLateAnswer() {
        FakeClock clock;
        Gate gate;
        QStringList out;
        collect(withTimeout(clock, 25.0, QStringLiteral("Took too long"), gated(gate)), out);
        // Just short of the limit nothing may be out yet; the next step brings the clock to 25 s.
        clock.advance(24.999);
        QVERIFY(out.isEmpty());
        clock.advance(0.001);
        QCOMPARE(out, QStringList{QStringLiteral("Took too long")});

        // The loser runs on to its end; its value goes nowhere.
        gate.open(QStringLiteral("answer"));
        QVERIFY(gate.finished);
        QCOMPARE(out, QStringList{QStringLiteral("Took too long")});
    }

    void operationDoneAtOnceNeedsNoTime() {
        FakeClock clock;
        QStringList out;
        collect(withTimeout(clock, 25.0, QStringLiteral("late"), ready(QStringLiteral("now"))),
                out);
        // Compared before the clock moves at all: the value must arrive during the call itself.
        QCOMPARE(out, QStringList{QStringLiteral("now")});
        clock.advance(25);
        QCOMPARE(out, QStringList{QStringLiteral("now")});
    }

    // An owner that goes ends the wait at once with the fallback (its timer would never fire);
    // one that goes after the race is over hands out nothing more.
    void theOwnerGoingEndsTheWait() {
        FakeClock clock;
        Gate gate;
        QStringList out;
        auto owner = std::make_unique<QObject>();
        collect(withTimeout(clock, 25.0, QStringLiteral("gone"), gated(gate), owner.get()), out);
        auto laterOwner = std::make_unique<QObject>();
        collect(withTimeout(clock, 25.0, QStringLiteral("late"),
                            after(clock, 1.0, QStringLiteral("answer")), laterOwner.get()),
                out);
        clock.advance(1);
        QCOMPARE(out, QStringList{QStringLiteral("answer")});

        // The clock stands at 1 s of 25, so only the owner's destruction can bring "gone" out
        // here.
        owner.reset();
        QCOMPARE(out, (QStringList{QStringLiteral("answer"), QStringLiteral("gone")}));
        laterOwner.reset();
        clock.advance(30);
        gate.open(QStringLiteral("answer"));
        QVERIFY(gate.finished);
        QCOMPARE(out, (QStringList{QStringLiteral("answer"), QStringLiteral("gone")}));
    }

    void racesDoNotShareTheirOnceFlag() {
        FakeClock clock;
        Gate slow;
        QStringList out;
        collect(withTimeout(clock, 5.0, QStringLiteral("first timed out"), gated(slow)), out);
        collect(withTimeout(clock, 25.0, QStringLiteral("second timed out"),
                            after(clock, 10.0, QStringLiteral("second"))),
                out);
        // One jump passes the first race's limit at 5 s and the second's answer at 10 s, so the
        // list also shows that they came out in time order. A flag shared by both races would have
        // swallowed "second".
        clock.advance(25);
        QCOMPARE(out, (QStringList{QStringLiteral("first timed out"), QStringLiteral("second")}));
        slow.open(QStringLiteral("first"));
        QCOMPARE(out.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestWithTimeout)
#include "tst_withtimeout.moc"
